// Low-temperature limit: blue gains above a per-type limit are compressed by a slope.
#include "awb_adjust_ratio.h"
#include "awb_gain_correction.h"
#include "awb_gain_limit_state.h"
#include "q16_arith.h"

namespace {

struct LimitPair {
  int32_t limit;
  int32_t slope;
};

LimitPair PairFor(const AwbGainLimitParam& p, int32_t type) {
  if (type == 5) return LimitPair{p.lowTemp5Limit, p.lowTemp5Slope};
  if (type == 6) return LimitPair{p.lowTemp6Limit, p.lowTemp6Slope};
  return LimitPair{p.lowTempLimit, p.lowTempSlope};
}

}  // namespace

AWB_API int QmAwbLowTempGainControl(AwbGain* gain, int32_t type) {
  const LimitPair pair = PairFor(*AwbGainLimit().param, type);
  const int32_t limit = q16::Mul(AwbAdjustRatioB(), pair.limit);
  if (gain->b > limit) {
    gain->b = q16::WrapAdd(limit, q16::Mul(q16::WrapSub(gain->b, limit), pair.slope));
  }
  return 1;
}
