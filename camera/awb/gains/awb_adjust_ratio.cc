// The adjust ratios, set by the preset gain and read by the gain limit, the group mix and the
// flash path.
#include "awb_adjust_ratio.h"

#include "q16_arith.h"

namespace {

int32_t gRatioR;
int32_t gRatioB;

}  // namespace

int32_t AwbAdjustRatioR() { return gRatioR; }
int32_t AwbAdjustRatioB() { return gRatioB; }

void AwbAdjustRatiosSet(const AwbGain& adjust) {
  gRatioR = q16::Div(adjust.r, adjust.g);
  gRatioB = q16::Div(adjust.b, adjust.g);
}
