// Uniformity of the per-group block counts (1.0 for a single group or an even spread).
#include <stdint.h>

#include "awb_group.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

constexpr int32_t kVarianceOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 0, 9};
constexpr int32_t kEvenShare = 5958;        // 1/11
constexpr int32_t kLargestSpread = 119156;  // 20/11, the largest sum of deviations

// Truncation toward zero, saturated to the int32 range.
int32_t Truncate(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

int32_t ShareOf(int32_t count, int32_t total) {
  return q16::Div(q16::WrapMul(count, 0x10000), total);
}

}  // namespace

AWB_API int32_t QmAwbGroupCalcVariance(void) {
  double sum = 0.0;
  for (int32_t g : kVarianceOrder) sum += QmAwbStatusGetGroupCount(g);
  const int32_t total = Truncate(sum * 65536.0);
  const int32_t first = ShareOf(QmAwbStatusGetGroupCount(kVarianceOrder[0]), total);
  int32_t spread = 0;
  for (int32_t g : kVarianceOrder) {
    const int32_t deviation = q16::WrapSub(ShareOf(QmAwbStatusGetGroupCount(g), total), kEvenShare);
    spread = q16::WrapAdd(spread, q16::Wrap(Magnitude(deviation)));
  }
  const int32_t scaled = q16::Mul(q16::WrapSub(q16::kOne, first), spread);
  return q16::WrapSub(q16::kOne, q16::Div(scaled, kLargestSpread));
}
