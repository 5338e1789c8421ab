// Gain limit: the (R, B) gain point is pulled back onto a pentagon that widens in dark scenes.
#include "awb_adjust_ratio.h"
#include "awb_gain_correction.h"
#include "awb_gain_limit_shape.h"
#include "awb_gain_limit_state.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

AwbGainLimitState gState;

AwbPoint Scaled(const AwbPoint& p, int32_t aR, int32_t aB) {
  return AwbPoint{q16::Mul(p.x, aR), q16::Mul(p.y, aB)};
}

}  // namespace

const AwbGainLimitState& AwbGainLimit() { return gState; }

AWB_API int QmAwbGainLimitInitialize(const AwbGainLimitParam* param) {
  gState.param = param;
  AwbLimitShapesForget();
  const int32_t aR = AwbAdjustRatioR();
  const int32_t aB = AwbAdjustRatioB();
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    gState.pentagonP[i] = Scaled(param->pentagonP[i], aR, aB);
    gState.pentagonQ[i] = Scaled(param->pentagonQ[i], aR, aB);
  }
  return 1;
}

AWB_API int32_t QmAwbGainLimitCalcLineCoeff(int32_t position) {
  const AwbTable<7>& t = gState.param->coefficient;
  return q16::LookupFix(position, t.points, q16::ClampCount(t.count, 7));
}

AWB_API int QmAwbGainLimitControl(AwbGain* gain, int32_t position) {
  const AwbLimitShape& s = AwbLimitShapeFor(gState, QmAwbGainLimitCalcLineCoeff(position));
  const AwbPoint& m = s.centre;
  const AwbPoint g{gain->r, gain->b};
  AwbLine ray;
  if (!QmAwbGainLimitLine(&ray, &m, &g)) return 0;
  const AwbLimitBox rayBox = AwbLimitBoxOf(m, g);
  // The first edge crossed wins.
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    if (!AwbLimitBoxesMeet(rayBox, s.edgeBox[i])) continue;
    const AwbPoint& a = s.vertex[(i + kAwbPentagonPoints - 1) % kAwbPentagonPoints];
    AwbPoint x;
    if (QmAwbGainLimitCross(&ray, &m, &g, &s.edge[i], &a, &s.vertex[i], &x)) {
      gain->r = x.x;
      gain->b = x.y;
      return 1;
    }
  }
  return 0;
}
