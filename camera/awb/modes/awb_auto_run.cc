// The automatic run shared by every auto mode: scan, group mix, correction chain, result.
#include "awb_color_temp.h"
#include "awb_debug_info.h"
#include "awb_exposure.h"
#include "awb_gain_correction.h"
#include "awb_group.h"
#include "awb_modes.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "awb_validity.h"

namespace {

// Candidate slots of the correction chain.
constexpr int kMixed = 11;
constexpr int kLimited = 12;
constexpr int kLowTemp = 13;
constexpr int kLowBv = 14;
constexpr int kByColorTemp = 15;
constexpr int kPreferred = 16;

void FillDebugInfo() {
  AwbStatusDebugInfo* d = QmAwbStatusGetStatusInfo();
  if (d == nullptr) return;
  for (int i = 0; i < 17; ++i) QmAwbStatusGetCandidate(&d->candidate[i], i);
  const AwbStatusInfo& s = *AwbStatusRecord();
  d->neutralRatioSum12[0] = s.neutralRatioSum[1];
  d->neutralRatioSum12[1] = s.neutralRatioSum[2];
  d->skyCount[0] = s.skyCount[0];
  d->skyCount[1] = s.skyCount[1];
  d->greenCorrection[0] = s.neutralRatioSum[7];
  d->greenCorrection[1] = s.neutralRatioSum[10];
  d->neutralGreenCount[0] = s.neutralGreenCount[0];
  d->neutralGreenCount[1] = s.neutralGreenCount[1];
}

int Run(int (*scan)(const AwbGain*)) {
  QmAwbGroupResetValidGroupCnt();
  scan(nullptr);
  QmAwbGroupGetWeightGain();
  AwbGain g;
  QmAwbStatusGetCandidate(&g, kMixed);
  QmAwbGainLimitControl(&g, QmAwbExposureGetOffsetBV());
  QmAwbStatusSetCandidate(&g, kLimited);
  QmAwbLowTempGainControl(&g, 11);
  QmAwbStatusSetCandidate(&g, kLowTemp);
  QmAwbLowBVGainControlCalculate(&g);
  QmAwbStatusSetCandidate(&g, kLowBv);
  QmCTCalculateCT();
  QmAwbGainControlbyColorTemp(&g);
  QmAwbStatusSetCandidate(&g, kByColorTemp);
  QmAwbPreferColorGainControl(&g);
  QmAwbStatusSetCandidate(&g, kPreferred);
  QmAwbStatusSetWBGain(&g);
  if (QmAwbStatusGetDebugInfoFlag()) FillDebugInfo();
  AwbSetValidity(QmAwbGroupGetValidGroupCnt());
  return 1;
}

}  // namespace

AWB_API int QmAwbAutoLiveview(void) { return Run(QmAwbStatsCalculateAutoLiveview); }

AWB_API int QmAwbAutoCapture(void) { return Run(QmAwbStatsCalculateAuto); }
