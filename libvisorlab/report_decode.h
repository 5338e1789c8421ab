// Byte-level decoding of the device's reports and of the tracker report.
#ifndef VISORLAB_REPORT_DECODE_H
#define VISORLAB_REPORT_DECODE_H

#include <stdint.h>

constexpr int kReportSize = 64;
constexpr int kTrackerReportSize = 62;
constexpr int kTrackerSamples = 3;

constexpr int kDecodeOk = 1;
constexpr int kDecodeWrongId = 256;
constexpr int kDecodeShort = 257;

struct TrackerSample {
  int32_t AccelX;
  int32_t AccelY;
  int32_t AccelZ;
  int32_t GyroX;
  int32_t GyroY;
  int32_t GyroZ;
};

struct TrackerSensors {
  uint8_t SampleCount;
  uint16_t Timestamp;
  uint16_t LastCommandID;
  int16_t Temperature;
  TrackerSample Samples[kTrackerSamples];
  int16_t MagX;
  int16_t MagY;
  int16_t MagZ;
};

uint16_t DecodeUInt16(const uint8_t* p);
int16_t DecodeSInt16(const uint8_t* p);
int16_t DecodeShort(const uint8_t* p);
uint32_t DecodeUInt32(const uint8_t* p);
float DecodeFloat(const uint8_t* p);
double DecodeDouble(const uint8_t* p);
// Three 21-bit two's-complement values packed big-endian into 8 bytes.
void UnpackSensor(const uint8_t* p, int32_t* x, int32_t* y, int32_t* z);

// kDecodeOk, kDecodeShort below 62 bytes, kDecodeWrongId unless report ID 1.
int Decode(TrackerSensors* ts, const uint8_t* data, int size);
// 1 when Decode succeeded, 0 otherwise.
int DecodeSensorData(TrackerSensors* ts, const uint8_t* data, int size);

#endif
