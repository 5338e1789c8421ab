// Gain limit: the (R, B) gain point is pulled back onto a pentagon that widens in dark scenes.
#include "awb_gain_correction.h"
#include "awb_gain_limit_state.h"
#include "awb_preset_gain.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

AwbGainLimitState gState;

AwbPoint Scaled(const AwbPoint& p, int32_t aR, int32_t aB) {
  return AwbPoint{q16::Mul(p.x, aR), q16::Mul(p.y, aB)};
}

int32_t Blend(int32_t p, int32_t q, int32_t c) {
  return q16::WrapAdd(q16::Mul(p, q16::WrapSub(q16::kOne, c)), q16::Mul(q, c));
}

void WorkingPentagon(int32_t c, AwbPoint* v) {
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    v[i].x = Blend(gState.pentagonP[i].x, gState.pentagonQ[i].x, c);
    v[i].y = Blend(gState.pentagonP[i].y, gState.pentagonQ[i].y, c);
  }
}

// Half-way between vertices 1 and 3: the point the ray to the gain starts from.
AwbPoint Centre(const AwbPoint* v) {
  return AwbPoint{q16::WrapAdd(v[1].x, v[3].x) >> 1, q16::WrapAdd(v[1].y, v[3].y) >> 1};
}

}  // namespace

const AwbGainLimitState& AwbGainLimit() { return gState; }

AWB_API int QmAwbGainLimitInitialize(const AwbGainLimitParam* param) {
  gState.param = param;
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
  AwbPoint v[kAwbPentagonPoints];
  WorkingPentagon(QmAwbGainLimitCalcLineCoeff(position), v);
  const AwbPoint m = Centre(v);
  const AwbPoint g{gain->r, gain->b};
  AwbLine ray;
  if (!QmAwbGainLimitLine(&ray, &m, &g)) return 0;
  // Edges in the order (4, 0), (0, 1), (1, 2), (2, 3), (3, 4); the first crossing wins.
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    const AwbPoint& a = v[(i + kAwbPentagonPoints - 1) % kAwbPentagonPoints];
    const AwbPoint& b = v[i];
    AwbLine edge;
    QmAwbGainLimitLine(&edge, &a, &b);
    AwbPoint x;
    if (QmAwbGainLimitCross(&ray, &m, &g, &edge, &a, &b, &x)) {
      gain->r = x.x;
      gain->b = x.y;
      return 1;
    }
  }
  return 0;
}
