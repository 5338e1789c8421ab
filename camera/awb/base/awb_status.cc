// The status record: the library's results and per-scan accumulators in the caller's work memory.
#include "awb_status.h"

#include "awb_group_totals.h"
#include "q16_arith.h"
#include "q16_normalize.h"

namespace {

AwbStatusInfo* gStatus;
int gDebugFlag;

bool ValidGroup(int32_t g) { return g >= 0 && g < kAwbGroupCount; }

void AddTo(int32_t* word, int32_t v) { *word = q16::WrapAdd(*word, v); }

void ClearAccumulators(AwbStatusInfo* s) {
  for (int g = 0; g < kAwbGroupCount; ++g) {
    s->groupSum[g][0] = s->groupSum[g][1] = s->groupSum[g][2] = 0;
    s->neutralRatioSum[g] = 0;
    s->groupCount[g] = 0;
    s->groupRatioSum[g] = 0;
    s->groupRatioCount[g] = 0;
  }
  s->skyCount[0] = s->skyCount[1] = 0;
  s->neutralGreenCount[0] = s->neutralGreenCount[1] = 0;
  s->bvRatio[0] = s->bvRatio[1] = 0;
  s->blackCarbonCount = 0;
  s->daylightMixRatio = 0;
}

void StoreNormalized(AwbGain* dst, const AwbGain* src) {
  *dst = *src;
  q16::NormalizeGain(dst);
}

int AddBlock(int32_t group, const int32_t* rgb, int32_t ratio) {
  if (!ValidGroup(group)) return 0;
  for (int c = 0; c < 3; ++c) AddTo(&gStatus->groupSum[group][c], rgb[c]);
  AddTo(&gStatus->neutralRatioSum[group], ratio);
  AddTo(&gStatus->groupCount[group], 1);
  if (ratio != 0 && (group == 1 || group == 2)) AddTo(&gStatus->skyCount[group - 1], 1);
  return 1;
}

int AddRatio(int32_t weight, int32_t group) {
  if (!ValidGroup(group)) return 0;
  AddTo(&gStatus->groupRatioSum[group], weight);
  AddTo(&gStatus->groupRatioCount[group], 1);
  return 1;
}

}  // namespace

void AwbStatusAssignBlock(const int32_t* rgb, int32_t g1, int32_t ratio1, int32_t g2,
                          int32_t ratio2) {
  AddBlock(g1, rgb, ratio1);
  AddBlock(g2, rgb, ratio2);
  AddRatio(gStatus->bvRatio[0], g1);
  AddRatio(gStatus->bvRatio[1], g2);
}

void AwbStatusAddTotals(const AwbGroupTotals& t) {
  AwbStatusInfo* s = gStatus;
  const uint32_t w0 = static_cast<uint32_t>(s->bvRatio[0]);
  const uint32_t w1 = static_cast<uint32_t>(s->bvRatio[1]);
  for (int g = 0; g < kAwbGroupCount; ++g) {
    for (int c = 0; c < 3; ++c) AddTo(&s->groupSum[g][c], q16::Wrap(t.sum[g][c]));
    const uint32_t n = t.asFirst[g] + t.asSecond[g];
    AddTo(&s->neutralRatioSum[g], q16::Wrap(t.ratio[g]));
    AddTo(&s->groupCount[g], q16::Wrap(n));
    AddTo(&s->groupRatioSum[g], q16::Wrap(t.asFirst[g] * w0 + t.asSecond[g] * w1));
    AddTo(&s->groupRatioCount[g], q16::Wrap(n));
  }
  AddTo(&s->skyCount[0], q16::Wrap(t.nonZeroRatio[1]));
  AddTo(&s->skyCount[1], q16::Wrap(t.nonZeroRatio[2]));
  AddTo(&s->neutralGreenCount[0], q16::Wrap(t.neutralGreen[0]));
  AddTo(&s->neutralGreenCount[1], q16::Wrap(t.neutralGreen[1]));
  AddTo(&s->blackCarbonCount, q16::Wrap(t.blackCarbon));
}

AwbStatusInfo* AwbStatusRecord() { return gStatus; }

AWB_API int QmAwbStatusInitialize(AwbStatusInfo* status) {
  gStatus = status;
  gDebugFlag = 0;
  status->wbGain = AwbGain{q16::kOne, q16::kOne, q16::kOne};
  QmAwbStatusCandidateInitialize();
  ClearAccumulators(status);
  status->captureMode = 0;
  return 1;
}

AWB_API int QmAwbStatusGroupClear(void) {
  ClearAccumulators(gStatus);
  return 1;
}

AWB_API int QmAwbStatusCandidateInitialize(void) {
  for (AwbGain& c : gStatus->candidate) c = AwbGain{0, 0, 0};
  return 1;
}

AWB_API int QmAwbStatusSetWBGain(const AwbGain* gain) {
  StoreNormalized(&gStatus->wbGain, gain);
  return 1;
}

AWB_API int QmAwbStatusGetWBGain(AwbGain* out) {
  *out = gStatus->wbGain;
  return 1;
}

AWB_API int QmAwbStatusSetLiveViewWBGain(const AwbGain* gain) {
  StoreNormalized(&gStatus->liveViewWbGain, gain);
  return 1;
}

AWB_API int QmAwbStatusGetLiveViewWBGain(AwbGain* out) {
  *out = gStatus->liveViewWbGain;
  return 1;
}

AWB_API int QmAwbStatusSetLiveViewWBGainBeforeLPF(const AwbGain* gain) {
  StoreNormalized(&gStatus->liveViewWbGainBeforeLpf, gain);
  return 1;
}

AWB_API int QmAwbStatusGetLiveViewWBGainBeforeLPF(AwbGain* out) {
  *out = gStatus->liveViewWbGainBeforeLpf;
  return 1;
}

AWB_API int QmAwbStatusSetAdjustGain(const AwbGain* gain) {
  gStatus->adjustGain = *gain;
  return 1;
}

AWB_API int QmAwbStatusSetColorTemp(const int32_t* kelvin) {
  gStatus->colorTemp = *kelvin;
  return 1;
}

AWB_API int QmAwbStatusGetColorTemp(int32_t* kelvin) {
  *kelvin = gStatus->colorTemp;
  return 1;
}

AWB_API int QmAwbStatusSetTotalAverageLum(int32_t lum) {
  gStatus->totalAverageLum = lum;
  return 1;
}

AWB_API int32_t QmAwbStatusGetTotalAverageLum(void) { return gStatus->totalAverageLum; }

AWB_API int QmAwbStatusSetCandidate(const AwbGain* gain, int32_t index) {
  if (index < 0 || index >= kAwbCandidateCount) return 0;
  gStatus->candidate[index] = *gain;
  return 1;
}

AWB_API int QmAwbStatusGetCandidate(AwbGain* out, int32_t index) {
  if (index < 0 || index >= kAwbCandidateCount) return 0;
  *out = gStatus->candidate[index];
  return 1;
}

AWB_API int QmAwbStatusRGBSumAddition(int32_t group, const int32_t* rgb, int32_t ratio) {
  return AddBlock(group, rgb, ratio);
}

AWB_API int QmAwbStatusNeutralGreenRatioSumAddition(int32_t group, int32_t ratio) {
  if (!ValidGroup(group)) return 0;
  AddTo(&gStatus->neutralRatioSum[group], ratio);
  if (ratio != 0 && group == 7) AddTo(&gStatus->neutralGreenCount[0], 1);
  if (ratio != 0 && group == 10) AddTo(&gStatus->neutralGreenCount[1], 1);
  return 1;
}

AWB_API int QmAwbStatusGetGroupSum(int32_t* out, int32_t group) {
  if (!ValidGroup(group)) return 0;
  for (int c = 0; c < 3; ++c) out[c] = gStatus->groupSum[group][c];
  return 1;
}

AWB_API int QmAwbStatusSetGroupCount(int32_t value, int32_t group) {
  if (!ValidGroup(group)) return 0;
  gStatus->groupCount[group] = value;
  return 1;
}

AWB_API int32_t QmAwbStatusGetGroupCount(int32_t group) {
  return ValidGroup(group) ? gStatus->groupCount[group] : 0;
}

AWB_API int32_t QmAwbStatusGetGroupCount_Sky(int32_t group) {
  return group == 1 || group == 2 ? gStatus->skyCount[group - 1] : 0;
}

AWB_API int32_t QmAwbStatusGetGroupCount_NGreen(int32_t group) {
  if (group == 7) return gStatus->neutralGreenCount[0];
  if (group == 10) return gStatus->neutralGreenCount[1];
  return 0;
}

AWB_API int QmAwbStatusSetGroupRatio(int32_t weight, int32_t group) {
  return AddRatio(weight, group);
}

AWB_API int32_t QmAwbStatusGetGroupRatio(int32_t group) {
  if (!ValidGroup(group) || gStatus->groupRatioCount[group] == 0) return 0;
  return q16::Wrap(static_cast<uint32_t>(gStatus->groupRatioSum[group]) /
                   static_cast<uint32_t>(gStatus->groupRatioCount[group]));
}

AWB_API int QmAwbStatusSetBVRatio(int32_t weight, int32_t index) {
  if (index != 0 && index != 1) return 0;
  gStatus->bvRatio[index] = weight;
  return 1;
}

AWB_API int32_t QmAwbStatusGetBVRatio(int32_t index) {
  return index == 0 || index == 1 ? gStatus->bvRatio[index] : 0;
}

AWB_API int QmAwbStatusAddBlackCarbonCount(void) {
  AddTo(&gStatus->blackCarbonCount, 1);
  return 1;
}

AWB_API int32_t QmAwbStatusGetBlackCarbonCount(void) { return gStatus->blackCarbonCount; }

AWB_API int QmAwbStatusSetDaylightMixRatio(int32_t ratio) {
  gStatus->daylightMixRatio = ratio;
  return 1;
}

AWB_API int QmAwbStatusSetNeutralRatioSum(int32_t group, int32_t value) {
  if (!ValidGroup(group)) return 0;
  gStatus->neutralRatioSum[group] = value;
  return 1;
}

AWB_API int32_t QmAwbStatusGetNeutralRatioSum(int32_t group) {
  return ValidGroup(group) ? gStatus->neutralRatioSum[group] : 0;
}

AWB_API int32_t QmAwbStatusGetReciprocalBlockCount(void) {
  int32_t total = 0;
  for (int32_t c : gStatus->groupCount) total = q16::WrapAdd(total, c);
  return total == 0 ? 0 : q16::Div(1, total);
}

AWB_API int32_t* QmAwbStatusGetBlockGroupCategory(void) {
  return AwbAddressGet<int32_t>(gStatus->blockGroupCategory);
}

AWB_API AwbStatusDebugInfo* QmAwbStatusGetStatusInfo(void) {
  return AwbAddressGet<AwbStatusDebugInfo>(gStatus->statusInfo);
}

AWB_API int QmAwbStatusSetDebugInfo(int32_t* blockCodes, AwbStatusDebugInfo* statusDebugInfo) {
  gStatus->blockGroupCategory = AwbAddressOf(blockCodes);
  gStatus->statusInfo = AwbAddressOf(statusDebugInfo);
  gDebugFlag = 1;
  return 1;
}

AWB_API int QmAwbStatusGetDebugInfoFlag(void) { return gDebugFlag; }

AWB_API int QmAwbStatusSetCapture(int32_t mode) {
  gStatus->captureMode = mode;
  return 1;
}

AWB_API int32_t QmAwbStatusGetAwbCapture(void) { return gStatus->captureMode; }
