// Colour temperature of the corrected gain: a kelvin value interpolated along the R-B inverse-gain
// axis.
#include "awb_color_temp.h"

#include "awb_preset_gain.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int kCorrectedCandidate = 14;

const AwbColorTempTable* gTable;

// Kelvin at axis value v: the first entry whose threshold lies above v, blended
// with the entry before it.
int32_t KelvinAt(const AwbColorTempTable& t, int32_t v) {
  const int n = q16::ClampCount(t.count, kAwbColorTempCapacity);
  int k = 0;
  while (k < n && !(v < t.entry[k].threshold)) ++k;
  if (k == 0 || n == 0) return t.entry[0].kelvin;
  if (k == n) return t.entry[n - 1].kelvin;
  const AwbColorTempEntry& hi = t.entry[k];
  const AwbColorTempEntry& lo = t.entry[k - 1];
  const int32_t w =
      q16::Div(q16::WrapSub(hi.threshold, v), q16::WrapSub(hi.threshold, lo.threshold));
  return q16::WrapAdd(q16::Mul(hi.kelvin, q16::WrapSub(q16::kOne, w)), q16::Mul(lo.kelvin, w));
}

}  // namespace

AWB_API int QmColorTempInitialize(const AwbColorTempTable* table) {
  gTable = table;
  return table != nullptr ? 1 : 0;
}

// Without a table (a null one was handed over) the previous temperature stands.
AWB_API int QmCTCalculateCT(void) {
  if (gTable == nullptr) return 0;
  AwbGain c;
  AwbGain a;
  QmAwbStatusGetCandidate(&c, kCorrectedCandidate);
  QmAwbPGainGetAdjustGain(&a);
  const int32_t v = q16::WrapSub(q16::Div(a.r, c.r), q16::Div(a.b, c.b));
  const int32_t kelvin = KelvinAt(*gTable, v);
  QmAwbStatusSetColorTemp(&kelvin);
  return 1;
}
