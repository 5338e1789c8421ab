// One light-source group's gain: the gain that makes its mean colour neutral, times its base gain.
#include "awb_group.h"
#include "awb_group_state.h"
#include "awb_records.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int kGreenSlot1 = 7;   // green-correction amount of group 1
constexpr int kGreenSlot2 = 10;  // and of group 2

int32_t OneMinus(int32_t v) { return q16::WrapSub(q16::kOne, v); }

uint32_t Unsigned(int32_t v) { return static_cast<uint32_t>(v); }

// The green-correction amount of group 1 or 2, written back into its ratio slot.
int32_t GreenAmount(const AwbGroupInputs& in, int32_t g) {
  if (g != 1 && g != 2) return 0;
  const int slot = g == 1 ? kGreenSlot1 : kGreenSlot2;
  const int32_t v = q16::Mul(q16::Mul(QmAwbStatusGetNeutralRatioSum(slot), in.greenLimit),
                             in.greenCountFactor);
  QmAwbStatusSetNeutralRatioSum(slot, v);
  return v;
}

AwbGain Blend(const AwbGain& a, const AwbGain& b, int32_t m) {
  auto c = [m](int32_t x, int32_t y) {
    return q16::WrapAdd(q16::Mul(x, OneMinus(m)), q16::Mul(y, m));
  };
  return AwbGain{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
}

// The sky correction pulls a group-1 or group-2 gain toward its base times group 8's base.
AwbGain TowardSky(const AwbGain& base, const AwbGain& sky, int32_t m) {
  auto c = [m](int32_t x, int32_t s) { return q16::Mul(x, OneMinus(q16::Mul(OneMinus(s), m))); };
  return AwbGain{c(base.r, sky.r), c(base.g, sky.g), c(base.b, sky.b)};
}

// The base gain pulled toward 1.0 by the mean ratio m.
AwbGain TowardUnity(const AwbGain& base, int32_t m) {
  auto c = [m](int32_t x) { return q16::WrapAdd(q16::Mul(x, OneMinus(m)), m); };
  return AwbGain{c(base.r), c(base.g), c(base.b)};
}

AwbGain BaseGain(const AwbGroupParam& p, int32_t g, int32_t m) {
  const AwbGain* base = p.baseGain;
  if (g == 5) return Blend(base[6], base[5], m);
  if (g == 4) return Blend(base[7], base[4], m);
  if ((g == 1 || g == 2) && m != 0) return TowardSky(base[g], base[8], m);
  if (g == 7 || g == 10) return base[g];
  return TowardUnity(base[g], m);
}

void GreenCorrection(const AwbDivisionParam& d, int32_t q, AwbGain* k) {
  k->r = q16::Mul(k->r, OneMinus(q16::Mul(OneMinus(d.greenTarget[0]), q)));
  k->g = q16::Mul(k->g, OneMinus(q16::Mul(OneMinus(d.greenTarget[1]), q)));
  k->b = q16::Mul(k->b, OneMinus(q16::Mul(OneMinus(d.greenTarget[2]), q)));
}

// Mean of a group's sums as the block statistics' 16-bit values: means of
// 32768 or more wrap negative.
int32_t Mean16(int32_t sum, int32_t n) {
  return static_cast<int16_t>(static_cast<uint16_t>(Unsigned(sum) / Unsigned(n)));
}

// The gain that makes the group's mean colour neutral, times its base gain k;
// false when the mean cannot give one.
bool NeutralizingGain(const int32_t* sum, int32_t n, const AwbGain& k, AwbGain* gain) {
  const int32_t mR = Mean16(sum[0], n);
  const int32_t mG = Mean16(sum[1], n);
  const int32_t mB = Mean16(sum[2], n);
  if (mG < 1) return false;
  if (k.g == 0) {
    const AwbGain& def = AwbGroupModule().defaultGain;
    *gain = AwbGain{def.r, q16::kOne, def.b};
    return true;
  }
  // FixDiv of each mean by mG, with the one reciprocal of mG.
  const int32_t e = q16::Reciprocal(mG);
  const int32_t rn = q16::Mul(mR, e);
  const int32_t gn = q16::Mul(mG, e);
  const int32_t bn = q16::Mul(mB, e);
  if (rn <= 0 || gn <= 0 || bn <= 0) return false;
  *gain = AwbGain{q16::Div(k.r, rn), q16::Div(k.g, gn), q16::Div(k.b, bn)};
  return true;
}

int32_t GroupWeight(const AwbGroupParam& p, int32_t g, int32_t offsetBv, int32_t n) {
  const AwbTable<kAwbGroupTableCapacity>& t = p.weight[g];
  const bool hasPoints = q16::ClampCount(t.count, kAwbGroupTableCapacity) != 0;
  const int32_t w = hasPoints ? AwbGroupLookup(offsetBv, t) : q16::kOne;
  return q16::WrapMul(q16::Mul(w, QmAwbStatusGetGroupRatio(g)), n);
}

}  // namespace

int AwbGroupGain(AwbGain* out, int32_t* weight, int32_t group, const AwbGroupInputs& in) {
  *out = AwbGain{0, 0, 0};
  *weight = 0;
  if (group < 0 || group >= kAwbGroupCount) return 0;
  AwbGroupState& st = AwbGroupModule();
  const int32_t green = GreenAmount(in, group);
  const int32_t n = QmAwbStatusGetGroupCount(group);
  // The block count times the reciprocal: a plain wrapping integer product.
  const int32_t share = q16::WrapMul(n, in.reciprocalCount);
  if (share < st.group->smallestShare) return 1;
  ++st.validCount;
  int32_t sum[3];
  QmAwbStatusGetGroupSum(sum, group);
  if (n == 0 || sum[0] == 0 || sum[2] == 0) return 1;
  const int32_t m = q16::Wrap(Unsigned(QmAwbStatusGetNeutralRatioSum(group)) / Unsigned(n));
  AwbGain k = BaseGain(*st.group, group, m);
  if (green != 0) GreenCorrection(*st.division, q16::Wrap(Unsigned(green) / Unsigned(n)), &k);
  AwbGain gain;
  if (!NeutralizingGain(sum, n, k, &gain)) return 1;
  AwbGroupLimit(&gain, group, share, in);
  const int32_t w = GroupWeight(*st.group, group, in.offsetBv, n);
  *out = AwbGain{q16::Mul(gain.r, w), q16::Mul(gain.g, w), q16::Mul(gain.b, w)};
  *weight = w;
  return 1;
}

AWB_API int QmAwbGroupCalcGroupGain(AwbGain* out, int32_t* weight, int32_t group) {
  return AwbGroupGain(out, weight, group, AwbGroupInputsNow());
}
