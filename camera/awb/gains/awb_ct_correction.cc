// Colour-temperature correction: a slight R and B shift between 6050 K and 6450 K in dim light.
#include "awb_correction_tables.h"
#include "awb_exposure.h"
#include "awb_gain_correction.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

// 1.0 - (1.0 - f) * s: the factor f applied with strength s.
int32_t WithStrength(int32_t f, int32_t s) {
  return q16::WrapSub(q16::kOne, q16::Mul(q16::WrapSub(q16::kOne, f), s));
}

}  // namespace

AWB_API int QmAwbGainControlbyColorTemp(AwbGain* gain) {
  int32_t kelvin = 0;
  QmAwbStatusGetColorTemp(&kelvin);
  const int32_t s = AwbConstLookup(QmAwbExposureGetBV(), kAwbCtCorrectionStrength);
  gain->r = q16::Mul(gain->r, WithStrength(AwbConstLookup(kelvin, kAwbCtCorrectionR), s));
  gain->b = q16::Mul(gain->b, WithStrength(AwbConstLookup(kelvin, kAwbCtCorrectionB), s));
  return 1;
}
