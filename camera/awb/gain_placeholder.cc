// Stand-ins for the group-gain and correction steps until their own sources join the build:
// the mix is the preset gain and every correction leaves the gain as it is.
#include "awb_color_temp.h"
#include "awb_gain_correction.h"
#include "awb_group.h"
#include "awb_preset_gain.h"
#include "awb_status.h"

namespace {
int32_t gValidGroups;
}

AWB_API int QmAwbDivisionInitialize_to_Group(const AwbDivisionParam*) { return 1; }
AWB_API int QmAwbGroupInitialize(const AwbGroupParam*) { return 1; }
AWB_API int QmAwbGroupResetValidGroupCnt(void) {
  gValidGroups = 0;
  return 1;
}
AWB_API int32_t QmAwbGroupGetValidGroupCnt(void) { return gValidGroups; }
AWB_API int QmAwbGroupGetWeightGain(void) {
  AwbGain preset;
  QmAwbPGainGetPresetGain(&preset);
  QmAwbStatusCandidateInitialize();
  QmAwbStatusSetCandidate(&preset, 10);
  QmAwbStatusSetCandidate(&preset, 11);
  return 1;
}
AWB_API int QmAwbGroupGetDefaultGain(AwbGain* out) {
  *out = AwbGain{0x10000, 0x10000, 0x10000};
  return 1;
}
AWB_API int32_t QmAwbGroupCalcVariance(void) { return 0; }
AWB_API int32_t QmAwbStatsGetNeutralRatioSum_LimitPointRatio(void) { return 0; }
AWB_API int QmAwbGroupCalcGroupGain(AwbGain*, int32_t*, int32_t) { return 1; }

AWB_API int QmAwbGainLimitInitialize(const AwbGainLimitParam*) { return 1; }
AWB_API int32_t QmAwbGainLimitCalcLineCoeff(int32_t) { return 0; }
AWB_API int QmAwbGainLimitControl(AwbGain*, int32_t) { return 0; }
AWB_API int QmAwbGainLimitLine(AwbLine*, const AwbPoint*, const AwbPoint*) { return 0; }
AWB_API int QmAwbGainLimitCross(const AwbLine*, const AwbPoint*, const AwbPoint*, const AwbLine*,
                                const AwbPoint*, const AwbPoint*, AwbPoint*) {
  return 0;
}
AWB_API int QmAwbGainLimitInBox(const AwbPoint*, const AwbPoint*, const AwbPoint*) { return 0; }
AWB_API int QmAwbLowTempGainControl(AwbGain*, int32_t) { return 1; }
AWB_API int QmAwbLowBVGainControlInitialize(const AwbLowBvParam*) { return 1; }
AWB_API int QmAwbLowBVGainControlCalculate(AwbGain*) { return 1; }
AWB_API int QmAwbGainControlbyColorTemp(AwbGain*) { return 1; }
AWB_API int QmAwbPreferColorGainControl(AwbGain*) { return 1; }

AWB_API int QmColorTempInitialize(const AwbColorTempTable* table) { return table != nullptr; }
AWB_API int QmCTCalculateCT(void) {
  const int32_t kelvin = 5000;
  QmAwbStatusSetColorTemp(&kelvin);
  return 1;
}
