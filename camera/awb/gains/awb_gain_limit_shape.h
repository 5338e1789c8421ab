// The gain limit's working pentagon for one line coefficient, kept while the pentagons stay.
#ifndef CAMERA_AWB_AWB_GAIN_LIMIT_SHAPE_H
#define CAMERA_AWB_AWB_GAIN_LIMIT_SHAPE_H

#include <stdint.h>

#include "awb_gain_correction.h"
#include "awb_gain_limit_state.h"

// The box two points span, in the 256ths the crossing step compares in.
struct AwbLimitBox {
  int32_t xLow, xHigh, yLow, yHigh;
};

inline AwbLimitBox AwbLimitBoxOf(const AwbPoint& a, const AwbPoint& b) {
  const int32_t ax = a.x >> 8, bx = b.x >> 8, ay = a.y >> 8, by = b.y >> 8;
  return AwbLimitBox{ax < bx ? ax : bx, ax < bx ? bx : ax, ay < by ? ay : by, ay < by ? by : ay};
}

// A crossing must lie in the ray's box and the edge's: where those do not
// meet, the crossing step cannot succeed.
inline bool AwbLimitBoxesMeet(const AwbLimitBox& p, const AwbLimitBox& q) {
  return p.xLow <= q.xHigh && q.xLow <= p.xHigh && p.yLow <= q.yHigh && q.yLow <= p.yHigh;
}

// The blended vertices, the point rays start from, and the edge lines and
// boxes in the order (4, 0), (0, 1), (1, 2), (2, 3), (3, 4).
struct AwbLimitShape {
  AwbPoint vertex[kAwbPentagonPoints];
  AwbPoint centre;
  AwbLine edge[kAwbPentagonPoints];
  AwbLimitBox edgeBox[kAwbPentagonPoints];
};

// The shape for coefficient c from the state's pentagons: it depends on c and
// those alone, so one built since the last initialisation is handed out again.
const AwbLimitShape& AwbLimitShapeFor(const AwbGainLimitState& state, int32_t c);

// Drops every kept shape; the pentagons are about to change.
void AwbLimitShapesForget();

#endif
