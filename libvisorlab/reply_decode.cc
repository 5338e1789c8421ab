// Payload decoding of the command replies; offsets count from the report ID.
#include "reply_decode.h"

#include <stdio.h>
#include <string.h>

#include "report_decode.h"

namespace {

// Copies width bytes into a zeroed field, so the text ends at its first NUL
// or after its width.
void CopyText(char field[kTextFieldSize], const uint8_t* from, int width) {
  memset(field, 0, kTextFieldSize);
  memcpy(field, from, static_cast<size_t>(width));
}

// High byte first, the reverse of DecodeUInt16: bytes 0x01 0x02 give 258.
int BigEndian16(const uint8_t* p) { return p[0] * 256 + p[1]; }

bool IsLetterOrDigit(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Reads up to b[53]. The longest text copied is 12 bytes into a zeroed field of 20, so each text
// keeps a terminator. With b[4] = 0x12 and b[5] = 0x13 the first two texts are "0x12" and "0x13",
// and update is 1.
void DecodeVersionInfo(const uint8_t* b, VersionInfo* info) {
  *info = VersionInfo{};
  info->remain = b[3];
  info->update = b[4] != b[5] ? 1 : 0;
  info->hwRevision = b[22];
  snprintf(info->fields[kVerTSPFirmware], kTextFieldSize, "0x%x", b[4]);
  snprintf(info->fields[kVerPartsTSPFirmware], kTextFieldSize, "0x%x", b[5]);
  snprintf(info->fields[kVerTSPThreshold], kTextFieldSize, "0x%x", b[6]);
  snprintf(info->fields[kVerConfigFirmware], kTextFieldSize, "Q804_Me_0x%x", b[7]);
  CopyText(info->fields[kVerSoftware], b + 9, 12);
  CopyText(info->fields[kVerHardware], b + 22, 8);
  CopyText(info->fields[kVerUnitNumber], b + 31, 12);
  CopyText(info->fields[kVerData], b + 44, kVersionDataChars);
  // Keeps all ten bytes, while the text form of the same bytes ends at the first NUL.
  memcpy(info->dataBytes, b + 44, kVersionDataChars);
}

void DecodeCalData(const uint8_t* b, CalData* cal) {
  int32_t i[6];
  UnpackSensor(b + 4, &i[0], &i[1], &i[2]);
  UnpackSensor(b + 12, &i[3], &i[4], &i[5]);
  for (int k = 0; k < 3; ++k) {
    // A 21-bit value fits the 24-bit precision of a float, so the conversion is exact.
    cal->second[k] = static_cast<float>(i[3 + k]);
    cal->first[k] = static_cast<float>(i[k]);
  }
}

void DecodeCrossAxis(const uint8_t* b, CrossAxis* axis) {
  for (int k = 0; k < 3; ++k) {
    axis->a[k] = DecodeDouble(b + 4 + 8 * k);
    axis->b[k] = DecodeDouble(b + 28 + 8 * k);
  }
}

void DecodeTouchInfo(const uint8_t* b, TouchInfo* info) {
  info->count = b[3];
  for (int k = 0; k < kTouchInfoValues; ++k) info->values[k] = b[4 + k];
}

// Any value other than 1 counts as 0.
int DecodeFirmUpdate(const uint8_t* b) { return b[2] == 1 ? 1 : 0; }

// Fills 14 of the 49 values and leaves the rest zero. Entries 0 to 6 come from the single bytes
// b[4..10], 7 to 9 from the pairs b[11..16], 10 from b[17], and 11 to 13 from the pairs b[18..23].
// Single bytes stay within 0 to 255, but a pair is signed: 0xFF 0xFE becomes -2.
void DecodeMagsensor(const uint8_t* b, int16_t values[kTouchValues]) {
  memset(values, 0, sizeof(int16_t) * kTouchValues);
  for (int k = 0; k < 7; ++k) values[k] = b[4 + k];
  values[7] = static_cast<int16_t>(BigEndian16(b + 11));
  values[8] = static_cast<int16_t>(BigEndian16(b + 13));
  values[9] = static_cast<int16_t>(BigEndian16(b + 15));
  values[10] = b[17];
  values[11] = static_cast<int16_t>(BigEndian16(b + 18));
  values[12] = static_cast<int16_t>(BigEndian16(b + 20));
  values[13] = static_cast<int16_t>(BigEndian16(b + 22));
}

void DecodeProximity(const uint8_t* b, Proximity* prox) {
  prox->high = b[4];
  prox->low = b[5];
  prox->ps = static_cast<int16_t>(BigEndian16(b + 6));
}

void DecodeSerialNumber(const uint8_t* b, char text[kSerialChars + 1]) {
  memset(text, 0, kSerialChars + 1);
  // At most 40 of the 41 chars are written, so the last one remains the terminator.
  if (b[2] == 1) memcpy(text, b + 4, kSerialChars);
}

void DecodeNV(const uint8_t* b, uint8_t nv[kNVBytes]) {
  for (int k = 0; k < kNVBytes; ++k) {
    uint8_t c = b[6 + k];
    nv[k] = IsLetterOrDigit(c) ? c : 0x46;
  }
}

// The item is one byte and b[5] is skipped; the three little-endian words fill b[6..17].
void DecodeBIST(const uint8_t* b, BistResult* bist) {
  bist->item = b[4];
  for (int k = 0; k < 3; ++k) bist->values[k] = static_cast<int32_t>(DecodeUInt32(b + 6 + 4 * k));
}

// Low byte first and unsigned: 0x34 0x12 gives 4660, and the range is 0 to 65535.
int32_t DecodeOffsetValue(const uint8_t* b) { return b[4] + 256 * b[5]; }

void DecodeAccel(const uint8_t* b, AccelValue* accel) {
  // The cast to 16 bits restores the sign before the value widens: bytes 0xFE 0xFF give -2, not
  // 65534.
  accel->x = static_cast<int16_t>(DecodeUInt16(b + 4));
  accel->y = static_cast<int16_t>(DecodeUInt16(b + 6));
  accel->z = static_cast<int16_t>(DecodeUInt16(b + 8));
}
