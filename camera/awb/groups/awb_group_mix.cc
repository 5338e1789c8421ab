// The weighted mix of the group gains, pulled toward the default gain by the share of achromatic
// blocks.
#include "awb_adjust_ratio.h"
#include "awb_group.h"
#include "awb_group_state.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int kEvaluated = 10;
constexpr int32_t kEvaluationOrder[kEvaluated] = {1, 2, 3, 4, 5, 6, 0, 7, 8, 10};
constexpr int kMixCandidate = 10;
constexpr int kDaylightCandidate = 11;

// Default R and B by offset BV, each a two-point table scaled by the adjust ratio.
AwbGain DefaultGain(const AwbGroupParam& p, int32_t offsetBv) {
  const int32_t aR = AwbAdjustRatioR();
  const int32_t aB = AwbAdjustRatioB();
  const AwbPoint r[2] = {{p.defaultRBv1, q16::Mul(aR, p.defaultR1)},
                         {p.defaultRBv2, q16::Mul(aR, p.defaultR2)}};
  const AwbPoint b[2] = {{p.defaultBBv1, q16::Mul(aB, p.defaultB1)},
                         {p.defaultBBv2, q16::Mul(aB, p.defaultB2)}};
  return AwbGain{q16::LookupFix(offsetBv, r, q16::ClampCount(p.defaultRCount, 2)), q16::kOne,
                 q16::LookupFix(offsetBv, b, q16::ClampCount(p.defaultBCount, 2))};
}

// Each component divided by w: FixDiv with the one reciprocal of w.
AwbGain DivideBy(const AwbGain& g, int32_t w) {
  const int32_t e = q16::Reciprocal(w);
  return AwbGain{q16::Mul(g.r, e), q16::Mul(g.g, e), q16::Mul(g.b, e)};
}

void Accumulate(AwbGain* sum, const AwbGain& g) {
  sum->r = q16::WrapAdd(sum->r, g.r);
  sum->g = q16::WrapAdd(sum->g, g.g);
  sum->b = q16::WrapAdd(sum->b, g.b);
}

// Every evaluated group's gain in its own candidate slot; the weighted mean of them.
AwbGain WeightedMix(const AwbGain& fallback, const AwbGroupInputs& in) {
  AwbGain sum{0, 0, 0};
  int32_t total = 0;
  for (int i = 0; i < kEvaluated; ++i) {
    AwbGain out;
    int32_t w;
    AwbGroupGain(&out, &w, kEvaluationOrder[i], in);
    Accumulate(&sum, out);
    total = q16::WrapAdd(total, w);
    if (w != 0) {
      const AwbGain candidate = DivideBy(out, w);
      QmAwbStatusSetCandidate(&candidate, i);
    }
  }
  return total != 0 ? DivideBy(sum, total) : fallback;
}

int32_t Blend(int32_t a, int32_t b, int32_t d) {
  return q16::WrapAdd(q16::Mul(a, q16::WrapSub(q16::kOne, d)), q16::Mul(b, d));
}

}  // namespace

AWB_API int QmAwbGroupGetWeightGain(void) {
  AwbGroupState& st = AwbGroupModule();
  const AwbGroupInputs in = AwbGroupInputsNow();
  st.defaultGain = DefaultGain(*st.group, in.offsetBv);
  QmAwbStatusCandidateInitialize();
  const AwbGain mix = WeightedMix(st.defaultGain, in);
  QmAwbStatusSetCandidate(&mix, kMixCandidate);
  const int32_t achromatic = q16::WrapMul(QmAwbStatusGetBlackCarbonCount(), in.reciprocalCount);
  const int32_t d = q16::Mul(achromatic, AwbGroupLookup(in.offsetBv, st.group->daylightMix));
  const AwbGain& def = st.defaultGain;
  const AwbGain result{Blend(mix.r, def.r, d), Blend(mix.g, def.g, d), Blend(mix.b, def.b, d)};
  QmAwbStatusSetDaylightMixRatio(d);
  QmAwbStatusSetCandidate(&result, kDaylightCandidate);
  return 1;
}
