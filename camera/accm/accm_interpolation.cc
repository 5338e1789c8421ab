// The frame's CCM: seed interpolation by colour and brightness, inversion,
// chroma scaling and the blend toward the identity in very dark scenes.
#include "accm_api.h"
#include "accm_identity.h"
#include "accm_state.h"
#include "q16_arith.h"
#include "q16_chroma.h"
#include "q16_lookup.h"

namespace {

struct AxisPair {
  int a;
  int b;
  int32_t wa;
  int32_t wb;
};

// The two entries around colour-axis value v and their weights.
AxisPair FindEntries(const AccmSeedTable* s, int32_t v) {
  const int n = q16::ClampCount(s->count, kAccmSeedEntries);
  int k = 0;
  while (k < n && v >= s->entry[k].axis) ++k;
  if (k == 0) return {0, 0, q16::kOne, 0};
  if (k == n) return {n - 1, n - 1, 0, q16::kOne};
  const int32_t xk = s->entry[k].axis;
  const int32_t wa = QmAccmFixDiv(q16::WrapSub(xk, v), q16::WrapSub(xk, s->entry[k - 1].axis));
  return {k - 1, k, wa, q16::WrapSub(q16::kOne, wa)};
}

// The entry's inverse matrix for the frame's brightness.
void BlendByBrightness(int32_t* out, const AccmSeedEntry& e, int32_t bv) {
  const int32_t span = q16::WrapSub(e.bvHigh, e.bvLow);
  const int32_t above = q16::WrapSub(bv, e.bvLow);
  if (above <= 0 || span == 0) {
    QmAccmCopy3x3(out, e.dim);
  } else if (e.bvHigh < bv) {
    QmAccmCopy3x3(out, e.bright);
  } else {
    const int32_t w = QmAccmFixDiv(above, span);
    QmAccmAddWeited3x3(out, e.dim, e.bright, q16::WrapSub(q16::kOne, w), w);
  }
}

void ApplyChromaGain(int32_t* ccm, int32_t c) {
  int32_t saturation[9];
  int32_t result[9];
  q16::ChromaScaleMatrix(saturation, c);
  QmAccmFixMul3x3(result, saturation, ccm);
  QmAccmCopy3x3(ccm, result);
}

}  // namespace

extern "C" {

// Returns 0, leaving the previous CCM whole, when the interpolated matrix is singular.
int QmAccmInterpolationICCM(void) {
  const AccmSeedTable* s = gstAccmSeedTbl;
  AccmWorkData* w = gpstAccmWorkData;
  const int32_t shift = q16::WrapSub(s->referenceGain[2], s->referenceGain[0]);
  const int32_t v = q16::WrapAdd(q16::WrapSub(w->inverseGain[0], w->inverseGain[2]), shift);
  const AxisPair p = FindEntries(s, v);
  int32_t ma[9];
  int32_t mb[9];
  int32_t m[9];
  BlendByBrightness(ma, s->entry[p.a], w->bv);
  BlendByBrightness(mb, s->entry[p.b], w->bv);
  QmAccmAddWeited3x3(m, ma, mb, p.wa, p.wb);
  int32_t inverse[9];
  if (QmAccmFixInv3x3(inverse, m) == 0) return 0;
  if (w->chromaGain != q16::kOne) ApplyChromaGain(inverse, w->chromaGain);
  QmAccmCopy3x3(w->ccm, inverse);
  return 1;
}

int QmAccmDarkInterpolation(void) {
  constexpr int32_t kDarkest = -557056;  // BV -8.5: half identity
  constexpr int32_t kDarkEnd = -491520;  // BV -7.5: none
  AccmWorkData* w = gpstAccmWorkData;
  int32_t d = 0;
  if (w->bv <= kDarkest) {
    d = 0x8000;
  } else if (w->bv < kDarkEnd) {
    const int32_t minusHalf = QmAccmFixDiv(-0x8000, q16::kOne);
    d = q16::WrapAdd(
        q16::WrapSub(QmAccmFixMul(minusHalf, w->bv), QmAccmFixMul(minusHalf, kDarkest)), 0x8000);
  }
  QmAccmAddWeited3x3(w->ccm, w->ccm, kIdentity, q16::WrapSub(q16::kOne, d), d);
  return 1;
}

int QmAccmCalcCCM(int32_t* out) {
  // A singular frame keeps the previous frame's whole CCM, already dark-blended.
  if (QmAccmInterpolationICCM() != 0) QmAccmDarkInterpolation();
  QmAccmGetCCM(out);
  return 1;
}

}  // extern "C"
