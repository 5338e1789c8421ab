// Division by a reciprocal against the plain truncating division it replaces.
#include <gtest/gtest.h>
#include <stdint.h>

#include "q16_arith.h"
#include "q16_divisor.h"
#include "q16_reference.h"

namespace {

int Mismatches(int32_t d, int32_t n, const q16::Divisor& v) {
  return q16::DivideBy(n, v) != q16::WrapDiv(n, d);
}

// Every divisor up to 2^16 with the dividends around its multiples where a
// quotient steps, small ones, and the ends of the range.
TEST(Q16DivisorEquivalence, EverySmallDivisorAtItsQuotientSteps) {
  int mismatches = 0;
  for (int32_t d = 1; d <= (1 << 16); ++d) {
    const q16::Divisor v = q16::MakeDivisor(d);
    for (int32_t n : {0, 1, -1, 2, -2, 7, -7, 1000, -1000, INT32_MAX, INT32_MIN, INT32_MIN + 1})
      mismatches += Mismatches(d, n, v);
    const int64_t top = INT32_MAX / d;
    for (int64_t k : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1000}, top, top - 1, top / 2}) {
      for (int64_t delta = -1; delta <= 1; ++delta) {
        const int64_t n = k * d + delta;
        if (n > INT32_MAX || n < -static_cast<int64_t>(INT32_MAX)) continue;
        mismatches += Mismatches(d, static_cast<int32_t>(n), v);
        mismatches += Mismatches(d, static_cast<int32_t>(-n), v);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16DivisorEquivalence, EveryDividendOfSectorWidths) {
  // The angular spans of the white balance's hue sectors are below 2^10.
  int mismatches = 0;
  for (int32_t d : {1, 2, 3, 7, 10, 31, 37, 81, 149, 360, 509, 1023}) {
    const q16::Divisor v = q16::MakeDivisor(d);
    for (int32_t n = -(1 << 20); n <= (1 << 20); ++n) mismatches += Mismatches(d, n, v);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16DivisorEquivalence, SixteenMillionRandomPairs) {
  q16_reference::Lcg rng{4242};
  int mismatches = 0;
  for (int i = 0; i < (1 << 24); ++i) {
    const uint32_t raw = rng.Next();
    // Divisors of every size: a random 31-bit value shifted down a random amount.
    const int32_t d = static_cast<int32_t>((raw & 0x7FFFFFFFu) >> (rng.Next() % 31));
    if (d == 0) continue;
    const int32_t n = q16::Wrap(rng.Next());
    mismatches += Mismatches(d, n, q16::MakeDivisor(d));
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
