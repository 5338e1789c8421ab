// Limit factor of the green correction: by the frame's average luminance and the speed-light ratio.
#include "awb_build.h"
#include "awb_exposure.h"
#include "awb_group.h"
#include "awb_group_state.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

#if !QMAWB_SECOND_BUILD
namespace {

// log2 2.8 ... log2 8.2 EV of speed-light ratio -> 1.0 ... 0.55.
constexpr AwbPoint kBySpeedLightRatio[] = {
    {97348, 0x10000}, {131072, 49152}, {169408, 42598}, {198942, 36044}};

}  // namespace
#endif

AWB_API int32_t QmAwbStatsGetNeutralRatioSum_LimitPointRatio(void) {
  const AwbDivisionParam& d = *AwbGroupModule().division;
  const AwbPoint byLum[2] = {{d.greenAverageLumLow, 0}, {d.greenAverageLumHigh, q16::kOne}};
  const int32_t a = q16::LookupFix(QmAwbStatusGetTotalAverageLum(), byLum, 2);
#if QMAWB_SECOND_BUILD
  return a;  // this camera module has no speed-light ratio input
#else
  const int32_t slRatio = QmAwbExposureGetSLRatio();
  if (slRatio == 0) return a;
  return q16::Mul(a, q16::LookupFix(slRatio, kBySpeedLightRatio, 4));
#endif
}
