// Preferred colour: bright scenes with few blocks in groups 1, 2, 7 and 8 are warmed slightly.
#include "awb_correction_tables.h"
#include "awb_exposure.h"
#include "awb_gain_correction.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

// 1.0 - amount * k.
int32_t Amount(int32_t amount, int32_t k) { return q16::WrapSub(q16::kOne, q16::Mul(amount, k)); }

}  // namespace

AWB_API int QmAwbPreferColorGainControl(AwbGain* gain) {
  const int32_t count12 = q16::WrapAdd(QmAwbStatusGetGroupCount(1), QmAwbStatusGetGroupCount(2));
  const int32_t s = AwbConstLookup(QmAwbExposureGetBV(), kAwbPreferStrength);
  const int32_t a = AwbConstLookup(count12, kAwbPreferGroup12Count);
  const int32_t b = AwbConstLookup(QmAwbStatusGetGroupCount(8), kAwbPreferGroup8Count);
  const int32_t c = AwbConstLookup(QmAwbStatusGetGroupCount(7), kAwbPreferGroup7Count);
  const int32_t k = q16::Mul(s, q16::Mul(a, q16::Mul(b, c)));
  gain->r = q16::Mul(gain->r, Amount(kAwbPreferAmountR, k));
  gain->g = q16::Mul(gain->g, Amount(kAwbPreferAmountG, k));
  gain->b = q16::Mul(gain->b, Amount(kAwbPreferAmountB, k));
  return 1;
}
