// The values each reply to a command carries, decoded from a checked report buffer.
#ifndef VISORLAB_REPLY_DECODE_H
#define VISORLAB_REPLY_DECODE_H

#include <stdint.h>

constexpr int kTextFieldSize = 20;  // every version text, terminated
constexpr int kVersionFields = 8;
constexpr int kVersionDataChars = 10;
constexpr int kSerialChars = 40;
constexpr int kNVBytes = 42;
constexpr int kTouchInfoValues = 5;
constexpr int kTouchValues = 49;
constexpr int kTouchBufferSize = 56;

struct VersionInfo {
  uint8_t remain;
  uint8_t update;      // 1 when the touch firmware differs from the parts firmware
  uint8_t hwRevision;  // b[22]
  // In the order Java receives them: TSP firmware, parts TSP firmware, TSP
  // threshold, configuration firmware, software, hardware revision, unit
  // number, data.
  char fields[kVersionFields][kTextFieldSize];
  uint8_t dataBytes[kVersionDataChars];
};

enum VersionField {
  kVerTSPFirmware,
  kVerPartsTSPFirmware,
  kVerTSPThreshold,
  kVerConfigFirmware,
  kVerSoftware,
  kVerHardware,
  kVerUnitNumber,
  kVerData,
};

struct CalData {
  float second[3];  // triple at b[12..19], Java's first argument
  float first[3];   // triple at b[4..11]
};

struct CrossAxis {
  double b[3];  // b[28..51], Java's first argument
  double a[3];  // b[4..27]
};

struct TouchInfo {
  int32_t count;
  int32_t values[kTouchInfoValues];
};

struct Proximity {
  int16_t high;
  int16_t low;
  int16_t ps;
};

struct BistResult {
  int32_t item;
  int32_t values[3];
};

struct AccelValue {
  int32_t x;
  int32_t y;
  int32_t z;
};

void DecodeVersionInfo(const uint8_t* b, VersionInfo* info);
void DecodeCalData(const uint8_t* b, CalData* cal);
void DecodeCrossAxis(const uint8_t* b, CrossAxis* axis);
void DecodeTouchInfo(const uint8_t* b, TouchInfo* info);
int DecodeFirmUpdate(const uint8_t* b);
void DecodeMagsensor(const uint8_t* b, int16_t values[kTouchValues]);
void DecodeProximity(const uint8_t* b, Proximity* prox);
// The serial text, terminated, empty unless the controller executed the command.
void DecodeSerialNumber(const uint8_t* b, char text[kSerialChars + 1]);
// Letters and digits kept, every other byte made 'F'.
void DecodeNV(const uint8_t* b, uint8_t nv[kNVBytes]);
void DecodeBIST(const uint8_t* b, BistResult* bist);
int32_t DecodeOffsetValue(const uint8_t* b);
void DecodeAccel(const uint8_t* b, AccelValue* accel);

#endif
