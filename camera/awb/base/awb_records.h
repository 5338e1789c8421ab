// The caller's work memory and its three records: configuration, exposure, status.
#ifndef CAMERA_AWB_AWB_RECORDS_H
#define CAMERA_AWB_AWB_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "q16_types.h"

struct AwbConfig {
  int32_t manualType;
  int32_t manualLightNumber;
  int32_t unused[3];
};

struct AwbExposureInfo {
  int32_t av;
  int32_t tv;
  int32_t sv;
  int32_t bv;
  int32_t speedLight;
  int32_t speedLightNumber;
  int32_t auxValue;
  int32_t windowType;
  uint32_t aeTarget;
  int32_t deltaBv;
  int32_t slFactorLiveView;
  int32_t slFactorAux;
  int32_t slRatio;
  int32_t slFactorTv;
  int32_t slRatioTotal;
  int32_t liveViewBv;
  int32_t liveViewDeltaBv;
};

// An address kept in a record laid out for 32-bit processes: one word there,
// two on a 64-bit host, and only 4-byte aligned either way so the record keeps
// its packing in a caller buffer that is only word aligned.
struct AwbAddress {
  uint32_t words[sizeof(void*) / sizeof(uint32_t)];
};

inline AwbAddress AwbAddressOf(const void* p) {
  AwbAddress a;
  memcpy(a.words, &p, sizeof(p));
  return a;
}

template <typename T>
inline T* AwbAddressGet(const AwbAddress& a) {
  T* p;
  memcpy(&p, a.words, sizeof(p));
  return p;
}

constexpr int kAwbGroupCount = 11;
constexpr int kAwbCandidateCount = 18;

struct AwbStatusInfo {
  AwbGain wbGain;
  AwbGain liveViewWbGain;
  AwbGain liveViewWbGainBeforeLpf;
  AwbGain adjustGain;
  int32_t colorTemp;
  int32_t totalAverageLum;
  AwbGain candidate[kAwbCandidateCount];
  int32_t groupSum[kAwbGroupCount][3];
  int32_t neutralRatioSum[kAwbGroupCount];
  int32_t bvRatio[2];
  int32_t groupRatioSum[kAwbGroupCount];
  int32_t groupRatioCount[kAwbGroupCount];
  int32_t blackCarbonCount;
  int32_t daylightMixRatio;
  int32_t groupCount[kAwbGroupCount];
  int32_t skyCount[2];
  int32_t neutralGreenCount[2];
  AwbAddress blockGroupCategory;
  AwbAddress statusInfo;
  int32_t captureMode;
};

// The record the camera stack passes to QmAwbSetAeInfo: 13 words for the first
// build, 11 for the second (which reads no further).
struct AwbAeInfo {
  int32_t words[13];
};

constexpr size_t kAwbConfigOffset = 0;
constexpr size_t kAwbExposureOffset = 20;
constexpr size_t kAwbStatusOffset = 88;
// 712 bytes in a 32-bit process; the two widened addresses add 8 on a 64-bit host.
constexpr size_t kAwbWorkMemoryMinSize = kAwbStatusOffset + sizeof(AwbStatusInfo);
// Exposure plus status, handed out for recording by QmAwbGetAwbInfo.
constexpr size_t kAwbInfoSize = sizeof(AwbExposureInfo) + sizeof(AwbStatusInfo);

constexpr int32_t kAwbCaptureStill = 0;
constexpr int32_t kAwbCaptureLiveView = 1;
constexpr int32_t kAwbCaptureMovie = 2;

static_assert(sizeof(AwbConfig) == 20, "AwbConfig is five words");
static_assert(sizeof(AwbExposureInfo) == 68, "AwbExposureInfo is 17 words");
static_assert(offsetof(AwbExposureInfo, liveViewDeltaBv) == 64, "exposure word 16");
static_assert(offsetof(AwbStatusInfo, colorTemp) == 12 * 4, "status word 12");
static_assert(offsetof(AwbStatusInfo, candidate) == 14 * 4, "status word 14");
static_assert(offsetof(AwbStatusInfo, groupSum) == 68 * 4, "status word 68");
static_assert(offsetof(AwbStatusInfo, neutralRatioSum) == 101 * 4, "status word 101");
static_assert(offsetof(AwbStatusInfo, bvRatio) == 112 * 4, "status word 112");
static_assert(offsetof(AwbStatusInfo, groupRatioSum) == 114 * 4, "status word 114");
static_assert(offsetof(AwbStatusInfo, groupRatioCount) == 125 * 4, "status word 125");
static_assert(offsetof(AwbStatusInfo, blackCarbonCount) == 136 * 4, "status word 136");
static_assert(offsetof(AwbStatusInfo, groupCount) == 138 * 4, "status word 138");
static_assert(offsetof(AwbStatusInfo, skyCount) == 149 * 4, "status word 149");
static_assert(offsetof(AwbStatusInfo, neutralGreenCount) == 151 * 4, "status word 151");
static_assert(offsetof(AwbStatusInfo, blockGroupCategory) == 153 * 4, "status word 153");
static_assert(sizeof(AwbStatusInfo) == 156 * 4 + 2 * (sizeof(void*) - 4), "status record");
static_assert(alignof(AwbStatusInfo) == 4, "status record is word aligned");
static_assert(sizeof(void*) != 4 || kAwbWorkMemoryMinSize == 712, "32-bit work memory");
static_assert(sizeof(void*) != 4 || kAwbInfoSize == 692, "32-bit recording size");

#endif
