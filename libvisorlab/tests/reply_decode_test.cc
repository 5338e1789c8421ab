// The payload of every reply type, decoded into the values Java receives.
#include "reply_decode.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tracker_report.h"

namespace {

// Lays out replies by hand in zero-filled 64-byte reports, runs one decoder on each and compares
// every value. Reply sets the leading bytes, of which there may be at most 64, and Put places text
// further in. Stray bytes set just outside a field show that the decoder stops at its edge. Byte
// order depends on the reply: magnetic sensor and proximity pairs come high byte first, while
// self-test, offset and acceleration values come low byte first.
std::vector<uint8_t> Reply(std::initializer_list<uint8_t> head) {
  std::vector<uint8_t> report(64, 0);
  size_t k = 0;
  for (uint8_t b : head) report[k++] = b;
  return report;
}

// Copies by length, so embedded NULs go in and no terminator is added; offset plus length must
// stay within the report.
void Put(std::vector<uint8_t>* report, size_t offset, const std::string& text) {
  memcpy(report->data() + offset, text.data(), text.size());
}

TEST(VisorlabReply, VersionInfoFieldsAndTexts) {
  std::vector<uint8_t> b = Reply({0x21, 0x33, 1, 7, 0x1A, 0x1B, 0x40, 0x0C});
  // The text fills bytes 9 to 20 completely, so the decoder has to add the terminator itself.
  Put(&b, 9, "SW-123456789");    // 12 characters, no NUL
  Put(&b, 21, "X");              // the byte before the hardware field is not part of it
  // The literal is split because \x would otherwise swallow the hex digits A to F. The length 8 is
  // the byte 5 plus seven letters, and that same first byte is also expected as hwRevision.
  Put(&b, 22, std::string("\x05" "ABCDEFG", 8));
  Put(&b, 31, "UN1");            // ends at its NUL
  Put(&b, 44, "2026-12-18");
  VersionInfo info;
  DecodeVersionInfo(b.data(), &info);
  EXPECT_EQ(info.remain, 7);
  EXPECT_EQ(info.update, 1);
  EXPECT_EQ(info.hwRevision, 5);
  EXPECT_STREQ(info.fields[kVerTSPFirmware], "0x1a");
  EXPECT_STREQ(info.fields[kVerPartsTSPFirmware], "0x1b");
  EXPECT_STREQ(info.fields[kVerTSPThreshold], "0x40");
  // Byte 7 is 0x0C and is printed without a leading zero, as 0xc.
  EXPECT_STREQ(info.fields[kVerConfigFirmware], "Q804_Me_0xc");
  EXPECT_STREQ(info.fields[kVerSoftware], "SW-123456789");
  EXPECT_STREQ(info.fields[kVerHardware], "\x05" "ABCDEFG");
  EXPECT_STREQ(info.fields[kVerUnitNumber], "UN1");
  EXPECT_STREQ(info.fields[kVerData], "2026-12-18");
  EXPECT_EQ(memcmp(info.dataBytes, "2026-12-18", 10), 0);
  // Bytes 4 and 5 differed before, 0x1A against 0x1B, which gave update 1; now they are equal and
  // update drops to 0.
  b[5] = 0x1A;
  DecodeVersionInfo(b.data(), &info);
  EXPECT_EQ(info.update, 0);
}

TEST(VisorlabReply, CalibrationTriplesAndCrossAxis) {
  std::vector<uint8_t> b = Reply({0x22, 16, 1});
  // The triple at byte 4 goes to first, the one at byte 12 to second. 1048575 and -1048576 are the
  // ends of the signed 21-bit range, and a float holds both exactly, so plain equality works.
  visorlab_test::PackTriple(-1, 2, -3, &b[4]);
  visorlab_test::PackTriple(1048575, -1048576, 0, &b[12]);
  CalData cal;
  DecodeCalData(b.data(), &cal);
  EXPECT_EQ(cal.second[0], 1048575.0f);
  EXPECT_EQ(cal.second[1], -1048576.0f);
  EXPECT_EQ(cal.second[2], 0.0f);
  EXPECT_EQ(cal.first[0], -1.0f);
  EXPECT_EQ(cal.first[1], 2.0f);
  EXPECT_EQ(cal.first[2], -3.0f);

  std::vector<uint8_t> c = Reply({0x23, 48, 1});
  // The doubles are carried over bit for bit, so even 1e-3 compares equal. The first three take
  // bytes 4 to 27, the other three bytes 28 to 51.
  const double a[3] = {1.5, -2.25, 1e-3};
  const double bb[3] = {-0.5, 3.0e10, 0.0};
  for (int k = 0; k < 3; ++k) {
    memcpy(&c[4 + 8 * k], &a[k], 8);  // both ABIs here are little-endian
    memcpy(&c[28 + 8 * k], &bb[k], 8);
  }
  CrossAxis axis;
  DecodeCrossAxis(c.data(), &axis);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(axis.a[k], a[k]);
    EXPECT_EQ(axis.b[k], bb[k]);
  }
}

TEST(VisorlabReply, TouchInfoFirmwareMagsensorProximity) {
  // Byte 3 is the count and bytes 4 to 8 the values, all unsigned: 0xF0 gives 240 and 0x80 gives
  // 128.
  std::vector<uint8_t> t = Reply({0x24, 9, 1, 0xF0, 1, 0x80, 0xFF, 4, 5});
  TouchInfo info;
  DecodeTouchInfo(t.data(), &info);
  EXPECT_EQ(info.count, 240);
  const int32_t values[5] = {1, 128, 255, 4, 5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(info.values[k], values[k]);

  EXPECT_EQ(DecodeFirmUpdate(Reply({0x25, 3, 1}).data()), 1);
  EXPECT_EQ(DecodeFirmUpdate(Reply({0x25, 3, 0}).data()), 0);
  // Just a result of 1 counts as done; 2 is reported as 0, not passed through.
  EXPECT_EQ(DecodeFirmUpdate(Reply({0x25, 3, 2}).data()), 0);

  // Bytes 4 to 10 are single unsigned values, followed by three signed pairs, one more single byte
  // (0xAB) and three pairs. The pair FF FE gives -2, and 80 00 gives -32768.
  std::vector<uint8_t> m = Reply({0x28, 0, 1, 0, 1, 2, 3, 0xF4, 5, 6, 0xFF, 0x12, 0x34, 0xFF,
                                  0xFE, 0x80, 0x00, 0xAB, 0x01, 0x02, 0x7F, 0xFF, 0x00, 0x09});
  m[24] = 0x55;  // past the fields: stays out
  int16_t s[kTouchValues];
  DecodeMagsensor(m.data(), s);
  const int16_t expected[14] = {1, 2, 3, 0xF4, 5, 6, 0xFF, 0x1234, -2, -32768, 0xAB, 0x0102,
                                0x7FFF, 9};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(s[k], expected[k]) << k;
  // The array starts uninitialised, so these zeros must come from the decoder.
  for (int k = 14; k < kTouchValues; ++k) EXPECT_EQ(s[k], 0) << k;

  Proximity prox;
  // The temporary report lives until the end of the statement, long enough for the call.
  DecodeProximity(Reply({0x29, 0, 1, 0, 0xC8, 0x64, 0xFF, 0xFE}).data(), &prox);
  EXPECT_EQ(prox.high, 200);
  EXPECT_EQ(prox.low, 100);
  EXPECT_EQ(prox.ps, -2);
}

TEST(VisorlabReply, SerialNumberText) {
  std::vector<uint8_t> b = Reply({0x2B, 40, 1});
  std::string forty(40, 'S');
  Put(&b, 4, forty);
  b[44] = 'X';  // beyond the 40 characters
  char text[kSerialChars + 1];
  DecodeSerialNumber(b.data(), text);
  EXPECT_EQ(std::string(text), forty);
  // The explicit length carries the NUL and the ZZ behind it; decoding must stop at the NUL,
  // although older S bytes still follow.
  Put(&b, 4, std::string("R3CN\0ZZ", 7));
  DecodeSerialNumber(b.data(), text);
  EXPECT_STREQ(text, "R3CN");
  b[2] = 0;  // not executed: empty
  DecodeSerialNumber(b.data(), text);
  EXPECT_STREQ(text, "");
}

TEST(VisorlabReply, NVBytesKeepOnlyLettersAndDigits) {
  std::vector<uint8_t> b = Reply({0x2C, 44, 1, 0xAA, 0xBB});
  // These five characters land in bytes 6 to 10; the dash and the space each turn into F.
  Put(&b, 6, "AB-9 ");
  b[11] = 'z';
  b[12] = '0';
  b[13] = 0x80;
  b[47] = 'Q';
  b[48] = 'W';  // past the 42 bytes
  uint8_t nv[kNVBytes];
  DecodeNV(b.data(), nv);
  std::string got(reinterpret_cast<char*>(nv), kNVBytes);
  // 0x80 also becomes F, and so do the 33 zero bytes 14 to 46. With the eight characters before
  // them and the Q at byte 47 that makes 42.
  std::string expected = "ABF9Fz0F" + std::string(33, 'F') + "Q";
  EXPECT_EQ(got, expected);
}

TEST(VisorlabReply, BistOffsetAndAccel) {
  // The item is byte 4, and 0xEE at byte 5 belongs to no value. The values start at byte 6, where
  // 78 56 34 12 reads as 0x12345678.
  std::vector<uint8_t> b = Reply({0x2D, 0, 1, 0, 3, 0xEE, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0x01, 0, 0, 0x80});
  BistResult bist;
  DecodeBIST(b.data(), &bist);
  EXPECT_EQ(bist.item, 3);
  EXPECT_EQ(bist.values[0], 0x12345678);
  EXPECT_EQ(bist.values[1], -1);
  EXPECT_EQ(bist.values[2], static_cast<int32_t>(0x80000001u));

  EXPECT_EQ(DecodeOffsetValue(Reply({0x2E, 0, 1, 0, 0x2C, 0x01}).data()), 300);
  // The offset is unsigned: FF FF is 65535, not -1.
  EXPECT_EQ(DecodeOffsetValue(Reply({0x2E, 0, 1, 0, 0xFF, 0xFF}).data()), 65535);

  AccelValue accel;
  // Here the pairs are signed: 18 FC is 0xFC18, which is -1000.
  DecodeAccel(Reply({0x2F, 0, 1, 0, 0x18, 0xFC, 0xE8, 0x03, 0x00, 0x80}).data(), &accel);
  EXPECT_EQ(accel.x, -1000);
  EXPECT_EQ(accel.y, 1000);
  EXPECT_EQ(accel.z, -32768);
}

}  // namespace
