// Working pentagons of the gain limit, built once per line coefficient.
#include "awb_gain_limit_shape.h"

#include "q16_arith.h"

namespace {

// A frame limits at most ten positions (nine groups and the offset BV); more
// coefficients than that replace the oldest shape.
constexpr int kSlots = 10;

int32_t gCoefficient[kSlots];
AwbLimitShape gShape[kSlots];
int gCount;  // slots filled since the last initialisation
int gNext;   // the slot the next new coefficient takes

int32_t Blend(int32_t p, int32_t q, int32_t c) {
  return q16::WrapAdd(q16::Mul(p, q16::WrapSub(q16::kOne, c)), q16::Mul(q, c));
}

// Half-way between vertices 1 and 3: the point the ray to the gain starts from.
AwbPoint Centre(const AwbPoint* v) {
  return AwbPoint{q16::WrapAdd(v[1].x, v[3].x) >> 1, q16::WrapAdd(v[1].y, v[3].y) >> 1};
}

void Build(const AwbGainLimitState& st, int32_t c, AwbLimitShape* s) {
  AwbPoint* v = s->vertex;
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    v[i].x = Blend(st.pentagonP[i].x, st.pentagonQ[i].x, c);
    v[i].y = Blend(st.pentagonP[i].y, st.pentagonQ[i].y, c);
  }
  s->centre = Centre(v);
  // A degenerate edge stays as the all-zero line the line step leaves.
  for (int i = 0; i < kAwbPentagonPoints; ++i) {
    const AwbPoint& a = v[(i + kAwbPentagonPoints - 1) % kAwbPentagonPoints];
    QmAwbGainLimitLine(&s->edge[i], &a, &v[i]);
    s->edgeBox[i] = AwbLimitBoxOf(a, v[i]);
  }
}

}  // namespace

const AwbLimitShape& AwbLimitShapeFor(const AwbGainLimitState& state, int32_t c) {
  for (int i = 0; i < gCount; ++i)
    if (gCoefficient[i] == c) return gShape[i];
  const int i = gNext;
  gNext = i + 1 == kSlots ? 0 : i + 1;
  if (gCount < kSlots) ++gCount;
  gCoefficient[i] = c;
  Build(state, c, &gShape[i]);
  return gShape[i];
}

void AwbLimitShapesForget() {
  gCount = 0;
  gNext = 0;
}
