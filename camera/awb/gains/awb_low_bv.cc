// Low-brightness correction: R and B factors looked up by the exposure BV.
#include "awb_exposure.h"
#include "awb_gain_correction.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int kLowBvCapacity = 7;

const AwbLowBvParam* gParam;

}  // namespace

AWB_API int QmAwbLowBVGainControlInitialize(const AwbLowBvParam* param) {
  gParam = param;
  return 1;
}

AWB_API int QmAwbLowBVGainControlCalculate(AwbGain* gain) {
  const int n = q16::ClampCount(gParam->count, kLowBvCapacity);
  // A table without entries has no factors; a lookup in it would give 0 and wipe R and B.
  if (n == 0) return 1;
  AwbPoint rTable[kLowBvCapacity] = {};
  AwbPoint bTable[kLowBvCapacity] = {};
  for (int i = 0; i < n; ++i) {
    rTable[i] = AwbPoint{gParam->entry[i].bv, gParam->entry[i].r};
    bTable[i] = AwbPoint{gParam->entry[i].bv, gParam->entry[i].b};
  }
  const int32_t bv = QmAwbExposureGetBV();
  gain->r = q16::Mul(gain->r, q16::LookupFix(bv, rTable, n));
  gain->b = q16::Mul(gain->b, q16::LookupFix(bv, bTable, n));
  return 1;
}
