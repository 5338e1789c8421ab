// Ambient and flash weights from how far the pre-flash frame is brighter than the ambient one.
#include "awb_flash.h"
#include "awb_flash_state.h"
#include "q16_arith.h"

// |a - b| of two BV values, wrapping like every other 32-bit step.
int32_t AwbFlashBvDistance(int32_t a, int32_t b) {
  const int32_t d = q16::WrapSub(a, b);
  return d < 0 ? q16::WrapNeg(d) : d;
}

AWB_API int VTX_GetWeightForAWBGainCalculation(int32_t* ambientWeight, int32_t* flashWeight) {
  const AwbFlashState& f = AwbFlash();
  if (!AwbFlashHasInputs(f)) return 0;
  const int32_t d = AwbFlashBvDistance(f.noFlashBv, f.preFlashAe->words[kAeBv]);
  const int32_t p = VTX_Fix_Power2(d);
  const int32_t scaled = q16::Mul(q16::WrapSub(p, q16::kOne), f.design->weightFactor);
  *ambientWeight = VTX_QmAwbFixInv(q16::WrapAdd(scaled, q16::kOne));
  *flashWeight = q16::WrapSub(q16::kOne, *ambientWeight);
  return 1;
}
