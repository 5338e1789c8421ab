// Breakpoint-table lookups of the camera tuning data, integer and Q16 interpolation.
#ifndef CAMERA_COMMON_Q16_LOOKUP_H
#define CAMERA_COMMON_Q16_LOOKUP_H

#include "q16_arith.h"
#include "q16_types.h"

namespace q16 {

// Index of the first point from 1 on whose x is at or above v, or n when v lies
// above every point. The caller has already handled v <= p[0].x.
inline int FindSegment(int32_t v, const AwbPoint* p, int n) {
  int i = 1;
  while (i < n && v > p[i].x) ++i;
  return i;
}

// The search both lookups share; `interpolate` works on the segment (a, b) that holds v.
template <typename Interpolate>
inline int32_t Lookup(int32_t v, const AwbPoint* p, int n, Interpolate interpolate) {
  if (v <= p[0].x) return p[0].y;
  const int i = FindSegment(v, p, n);
  if (i >= n) return n >= 2 ? p[n - 1].y : 0;
  if (p[i].x == p[i - 1].x) return p[i - 1].y;
  return interpolate(p[i - 1], p[i]);
}

// Integer form: truncating integer interpolation.
inline int32_t LookupInt(int32_t v, const AwbPoint* p, int n) {
  return Lookup(v, p, n, [v](const AwbPoint& a, const AwbPoint& b) {
    const int32_t num = WrapMul(WrapSub(v, a.x), WrapSub(b.y, a.y));
    return WrapAdd(a.y, WrapDiv(num, WrapSub(b.x, a.x)));
  });
}

// Fixed form: the fraction through the segment by FixDiv, the step by FixMul.
inline int32_t LookupFix(int32_t v, const AwbPoint* p, int n) {
  return Lookup(v, p, n, [v](const AwbPoint& a, const AwbPoint& b) {
    const int32_t t = Div(WrapSub(v, a.x), WrapSub(b.x, a.x));
    return WrapAdd(a.y, Mul(WrapSub(b.y, a.y), t));
  });
}

// A count read from a table, kept within the table's capacity.
constexpr int ClampCount(int32_t n, int capacity) {
  return n < 0 ? 0 : (n > capacity ? capacity : static_cast<int>(n));
}

}  // namespace q16

#endif
