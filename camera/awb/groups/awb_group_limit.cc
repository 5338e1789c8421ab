// Per-group treatment of a group gain: gain limit at the group's position, low-temperature
// limit, and for groups 7, 8 and 10 a pull toward the preset gain.
#include "awb_gain_correction.h"
#include "awb_group_state.h"
#include "q16_arith.h"

namespace {

// Index of a group's limit position: groups 1-8 and then 10.
int LimitIndex(int32_t g) { return g == 10 ? 8 : g - 1; }

int32_t Pulled(int32_t v, int32_t preset, int32_t p) {
  return q16::WrapAdd(q16::Mul(v, p), q16::Mul(preset, q16::WrapSub(q16::kOne, p)));
}

void PullToPreset(AwbGain* gain, const AwbTable<kAwbGroupTableCapacity>& byShare,
                  const AwbTable<kAwbGroupTableCapacity>& byBv, int32_t share,
                  const AwbGroupInputs& in, int32_t position) {
  const int32_t p = q16::Mul(AwbGroupLookup(share, byShare), AwbGroupLookup(in.offsetBv, byBv));
  QmAwbGainLimitControl(gain, position);
  const AwbGain& preset = in.preset;
  *gain = AwbGain{Pulled(gain->r, preset.r, p), Pulled(gain->g, preset.g, p),
                  Pulled(gain->b, preset.b, p)};
}

}  // namespace

void AwbGroupLimit(AwbGain* gain, int32_t group, int32_t share, const AwbGroupInputs& in) {
  const AwbGroupParam& p = *AwbGroupModule().group;
  switch (group) {
    case 1:
    case 2:
    case 3:
    case 4:
      QmAwbGainLimitControl(gain, p.limitPosition[LimitIndex(group)]);
      break;
    case 5:
    case 6:
      QmAwbLowTempGainControl(gain, group);
      QmAwbGainLimitControl(gain, p.limitPosition[LimitIndex(group)]);
      break;
    case 7:
      PullToPreset(gain, p.pullShare7, p.pullBv7, share, in, p.limitPosition[LimitIndex(7)]);
      break;
    case 8:
      PullToPreset(gain, p.pullShare8, p.pullBv8, share, in, p.limitPosition[LimitIndex(8)]);
      break;
    case 10:
      PullToPreset(gain, p.pullShare10, p.pullBv10, share, in,
                   p.limitPosition[LimitIndex(10)]);
      break;
    default:
      break;  // group 0 (and 9, never evaluated) keeps its gain
  }
}
