// Little-endian fields, packed sensor triples and the tracker report.
#include "report_decode.h"

#include <string.h>

#include "visorlab_log.h"

namespace {

// Builds numbers from report bytes by shifting, so the result does not depend on the byte order or
// alignment of the host. The small decoders check no length; their caller must supply the bytes
// they read. Decode tests the size and the report ID before it touches the output, so a rejected
// report leaves the caller's struct unchanged. DecodeSensorData reduces its three results to 1 or
// 0.
constexpr int kTimestampOffset = 2;
constexpr int kLastCommandOffset = 4;
constexpr int kTemperatureOffset = 6;
constexpr int kAccelOffset = 8;
constexpr int kGyroOffset = 16;
// A sample is 8 bytes of acceleration followed by 8 of gyro data. The third starts at 8 + 32 = 40
// and ends at 55, just before the magnetometer values.
constexpr int kSampleStride = 16;
constexpr int kMagOffset = 56;

int32_t SignExtend21(uint32_t value) {
  // Moves bit 20 into the sign position and shifts back with sign: 0x1FFFFF gives -1, 0x100000
  // gives -1048576.
  return static_cast<int32_t>(value << 11) >> 11;
}

}  // namespace

uint16_t DecodeUInt16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t DecodeSInt16(const uint8_t* p) { return static_cast<int16_t>(DecodeUInt16(p)); }

int16_t DecodeShort(const uint8_t* p) { return DecodeSInt16(p); }

uint32_t DecodeUInt32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float DecodeFloat(const uint8_t* p) {
  uint32_t bits = DecodeUInt32(p);
  float value;
  // Copies the bit pattern; a pointer cast would break the aliasing rules.
  memcpy(&value, &bits, sizeof value);
  return value;
}

double DecodeDouble(const uint8_t* p) {
  uint64_t bits = static_cast<uint64_t>(DecodeUInt32(p)) |
                  (static_cast<uint64_t>(DecodeUInt32(p + 4)) << 32);
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

void UnpackSensor(const uint8_t* p, int32_t* x, int32_t* y, int32_t* z) {
  // Each value is pieced together from 21 bits: x from 8 + 8 + 5, y from 3 + 8 + 8 + 2, z from 6 +
  // 8 + 7. The lowest bit of p[7] is not used.
  uint32_t rawX = (static_cast<uint32_t>(p[0]) << 13) | (static_cast<uint32_t>(p[1]) << 5) |
                  (p[2] >> 3);
  uint32_t rawY = (static_cast<uint32_t>(p[2] & 0x07) << 18) |
                  (static_cast<uint32_t>(p[3]) << 10) | (static_cast<uint32_t>(p[4]) << 2) |
                  (p[5] >> 6);
  uint32_t rawZ = (static_cast<uint32_t>(p[5] & 0x3F) << 15) |
                  (static_cast<uint32_t>(p[6]) << 7) | (p[7] >> 1);
  *x = SignExtend21(rawX);
  *y = SignExtend21(rawY);
  *z = SignExtend21(rawZ);
}

int Decode(TrackerSensors* ts, const uint8_t* data, int size) {
  if (size < kTrackerReportSize) {
    ALOGI("Decode() - size error");
    return kDecodeShort;
  }
  if (data[0] != 1) {
    ALOGI("Decode() - unknown type");
    return kDecodeWrongId;
  }
  *ts = TrackerSensors{};
  ts->SampleCount = data[1];
  ts->Timestamp = DecodeUInt16(data + kTimestampOffset);
  ts->LastCommandID = DecodeUInt16(data + kLastCommandOffset);
  ts->Temperature = DecodeSInt16(data + kTemperatureOffset);
  // SampleCount keeps the number the report gave, which may exceed 3, so readers of Samples must
  // clamp it as well. Samples beyond a smaller count stay zero.
  int samples = ts->SampleCount < kTrackerSamples ? ts->SampleCount : kTrackerSamples;
  for (int i = 0; i < samples; ++i) {
    TrackerSample& s = ts->Samples[i];
    UnpackSensor(data + kAccelOffset + kSampleStride * i, &s.AccelX, &s.AccelY, &s.AccelZ);
    UnpackSensor(data + kGyroOffset + kSampleStride * i, &s.GyroX, &s.GyroY, &s.GyroZ);
  }
  ts->MagX = DecodeSInt16(data + kMagOffset);
  ts->MagY = DecodeSInt16(data + kMagOffset + 2);
  ts->MagZ = DecodeSInt16(data + kMagOffset + 4);
  return kDecodeOk;
}

int DecodeSensorData(TrackerSensors* ts, const uint8_t* data, int size) {
  if (Decode(ts, data, size) == kDecodeOk) return 1;
  ALOGI("DecodeSensorData() - invalid type");
  return 0;
}
