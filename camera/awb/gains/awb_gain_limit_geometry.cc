// Line, crossing and box steps of the gain limit, in Q16 (R gain as x, B gain as y).
#include "awb_gain_correction.h"
#include "q16_arith.h"

namespace {

uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// 1/det in Q16 as the restoring long division of 65536 by |det| gives it, 16
// quotient bits past the integer part: floor(2^32 / |det|), negated for a
// negative det. The division saturates to 0x80000000 (kept whatever the sign)
// exactly when that quotient reaches the top bit, which is for |det| of 1 or 2.
int32_t LongReciprocal(int32_t det) {
  const uint32_t d = Magnitude(det);
  if (d <= 2) return q16::Wrap(0x80000000u);
  const int32_t q = static_cast<int32_t>((uint64_t{1} << 32) / d);
  return det < 0 ? -q : q;
}

int32_t Cross2(int32_t a, int32_t b, int32_t c, int32_t d) {
  return q16::WrapSub(q16::Mul(a, b), q16::Mul(c, d));
}

bool Between(int32_t x, int32_t a, int32_t b) {
  return x >= (a < b ? a : b) && x <= (a < b ? b : a);
}

}  // namespace

AWB_API int QmAwbGainLimitLine(AwbLine* out, const AwbPoint* a, const AwbPoint* b) {
  const int32_t dx = q16::WrapSub(b->x, a->x);
  const int32_t dy = q16::WrapSub(b->y, a->y);
  if (q16::WrapAdd(q16::Mul(dx, dx), q16::Mul(dy, dy)) == 0) {
    *out = AwbLine{0, 0, 0};
    return 0;
  }
  *out = AwbLine{dy, q16::WrapSub(a->x, b->x), Cross2(b->x, a->y, a->x, b->y)};
  return 1;
}

AWB_API int QmAwbGainLimitCross(const AwbLine* l1, const AwbPoint* m, const AwbPoint* g,
                                const AwbLine* l2, const AwbPoint* va, const AwbPoint* vb,
                                AwbPoint* out) {
  const int32_t det = Cross2(l1->b, l2->a, l2->b, l1->a);
  if (det == 0) {
    *out = AwbPoint{0, 0};
    return 0;
  }
  const int32_t q = LongReciprocal(det);
  out->x = q16::Mul(Cross2(l1->c, l2->b, l2->c, l1->b), q);
  out->y = q16::Mul(Cross2(l2->c, l1->a, l1->c, l2->a), q);
  return QmAwbGainLimitInBox(out, va, vb) && QmAwbGainLimitInBox(out, m, g);
}

AWB_API int QmAwbGainLimitInBox(const AwbPoint* x, const AwbPoint* a, const AwbPoint* b) {
  return Between(x->x >> 8, a->x >> 8, b->x >> 8) && Between(x->y >> 8, a->y >> 8, b->y >> 8);
}
