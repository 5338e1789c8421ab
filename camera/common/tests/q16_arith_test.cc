// Q16 multiply, divide, square root and normalisation: the documented examples and
// a table of signed and large operands against 64-bit references.
#include <gtest/gtest.h>
#include <stdint.h>

#include "q16_arith.h"
#include "q16_normalize.h"
#include "q16_sqrt.h"

namespace {

// The multiply's definition, evaluated in 64 bits and reduced to 32 at the end.
int32_t MulReference(int32_t a, int32_t b) {
  // The shift keeps the sign and the mask does not, so a is ah * 65536 + al with al in 0 ...
  // 0xFFFF: -0x8000 splits into -1 and 0x8000.
  const int64_t ah = a >> 16, bh = b >> 16;
  const int64_t al = static_cast<uint32_t>(a) & 0xFFFF, bl = static_cast<uint32_t>(b) & 0xFFFF;
  // Only the low-by-low term has bits below the Q16 point, so it alone is rounded. No term exceeds
  // 2^46, so nothing overflows before the result is cut to 32 bits.
  const int64_t sum = ah * bh * 65536 + ah * bl + al * bh + ((al * bl + 0x8000) >> 16);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

TEST(Q16Arith, DocumentedExamples) {
  EXPECT_EQ(q16::Mul(0x10000, 12345), 12345);
  EXPECT_EQ(q16::Mul(0x10000, -777), -777);
  EXPECT_EQ(q16::Mul(0x8000, 3), 2);
  EXPECT_EQ(q16::Div(0x30000, 0x10000), 0x30000);
  EXPECT_EQ(q16::Div(0x10000, 0x20000), 0x8000);
  EXPECT_EQ(q16::Div(1, 100), 655);
}

TEST(Q16Arith, MultiplyMatchesWideReference) {
  // The loops take both orders of each pair and each value with itself, so wrapped products are
  // compared too: INT32_MIN squared is 2^46 after the shift and wraps to 0.
  const int32_t v[] = {0,          1,       -1,       0x8000,     -0x8000,   0x10000,
                       -0x10000,   0x1DE48, -0x16A84, 0x7FFFFFFF, INT32_MIN, 0x12345678,
                       -0x7654321, 0xFFFF,  0x10001,  123456789,  -987654321};
  for (int32_t a : v)
    for (int32_t b : v) EXPECT_EQ(q16::Mul(a, b), MulReference(a, b)) << a << " * " << b;
}

TEST(Q16Arith, MultiplyIsTheRoundedProductWhereItFits) {
  const struct {
    int32_t a, b;
  } cases[] = {{0x18000, 0x18000}, {-0x18000, 0x18000}, {0x30000, -0x4000}, {100, 0x28000},
               {0x7FFF, 0x7FFF},   {-3, 0x8000},        {0x1DE48, 23}};
  for (const auto& c : cases) {
    const int64_t exact = static_cast<int64_t>(c.a) * c.b;
    // Halves round towards plus infinity, so -3 * 0x8000, which is -1.5, gives -1. The operands
    // keep the result within 32 bits, so the cast loses nothing.
    const int32_t rounded = static_cast<int32_t>((exact + 0x8000) >> 16);
    EXPECT_LE(std::abs(q16::Mul(c.a, c.b) - rounded), 1) << c.a << " * " << c.b;
  }
}

TEST(Q16Arith, DivisionIsCloseToTheWideQuotient) {
  const struct {
    int32_t a, b;
  } cases[] = {
      {0x10000, 3},          {0x10000, 0x30000}, {-0x50000, 0x20000},      {0x1DE48, -0x16A84},
      {1000 << 16, 7 << 16}, {12345, 100},       {0x7FFF0000, 0x7FFF0000}, {0x10000, 0x7FFFFFFF},
      {-0x10000, -0x18000}};
  for (const auto& c : cases) {
    // The scaled dividend needs 64 bits. For 0x10000 / 0x7FFFFFFF the quotient is 2 and the
    // relative part of the tolerance is 0, which leaves the fixed 2 to cover rounding.
    const int64_t exact = (static_cast<int64_t>(c.a) * 65536) / c.b;
    const int64_t got = q16::Div(c.a, c.b);
    // The reciprocal carries a relative error near 2^-16 and the final multiply rounds.
    const int64_t tolerance = 2 + (exact < 0 ? -exact : exact) / 20000;
    EXPECT_LE(std::llabs(got - exact), tolerance) << c.a << " / " << c.b;
  }
}

TEST(Q16Arith, ZeroAndUnitDivisorsAreHarmless) {
  // Meaningless by design, but computed without a fault (UBSan checks the steps).
  const int32_t byZero = q16::Div(0x10000, 0);
  const int32_t byOne = q16::Div(0x10000, 1);
  const int32_t byMinusOne = q16::Div(0x10000, -1);
  // The magnitude 2^31 has 32 bits, so Reciprocal starts from an estimate of 0 and its Newton
  // steps only multiply that 0; the quotient is therefore 0.
  const int32_t byMin = q16::Div(0x10000, INT32_MIN);
  EXPECT_EQ(q16::Div(0x10000, 0), byZero);
  EXPECT_EQ(byOne, q16::Mul(0x10000, q16::Reciprocal(1)));
  EXPECT_EQ(byMinusOne, q16::Mul(0x10000, q16::Reciprocal(-1)));
  EXPECT_EQ(byMin, 0);
}

TEST(Q16Arith, WrappingHelpers) {
  EXPECT_EQ(q16::WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(q16::WrapSub(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(q16::WrapMul(0x10000, 0x10000), 0);
  EXPECT_EQ(q16::WrapNeg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(q16::WrapDiv(INT32_MIN, -1), INT32_MIN);
  // Truncation goes towards zero: -3.5 becomes -3, not -4.
  EXPECT_EQ(q16::WrapDiv(-7, 2), -3);
  EXPECT_EQ(q16::WrapDiv(5, 0), 0);
}

TEST(Q16Sqrt, DocumentedValuesAndFloorOfRoot) {
  EXPECT_EQ(q16::ISqrt(0), 0u);
  EXPECT_EQ(q16::ISqrt(1), 1u);
  EXPECT_EQ(q16::ISqrt(15), 3u);
  EXPECT_EQ(q16::ISqrt(16), 4u);
  const uint32_t values[] = {2, 3, 99, 100, 101, 65535, 65536, 1000000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (uint32_t u : values) {
    // Held in 64 bits because the root of 0xFFFFFFFF is 65535, and the square of r + 1 is then
    // 2^32, which would wrap to 0 in 32 bits.
    const uint64_t r = q16::ISqrt(u);
    EXPECT_LE(r * r, u) << u;
    EXPECT_GT((r + 1) * (r + 1), u) << u;
  }
}

TEST(Q16Normalize, SmallestComponentBecomesOne) {
  // With a smallest component of 0 NormalizeGain returns early, so the third triple stays as it
  // is; in the fourth the smallest is 2.0 and each component is halved.
  const struct {
    AwbGain in, out;
  } cases[] = {
      {{0x20000, 0x10000, 0x18000}, {0x20000, 0x10000, 0x18000}},
      {{0x10000, 0x20000, 0x40000}, {0x10000, 0x20000, 0x40000}},
      {{0, 0x10000, 0x10000}, {0, 0x10000, 0x10000}},
      {{0x20000, 0x40000, 0x30000}, {0x10000, 0x20000, 0x18000}},
  };
  for (const auto& c : cases) {
    AwbGain g = c.in;
    q16::NormalizeGain(&g);
    EXPECT_EQ(g.r, c.out.r);
    EXPECT_EQ(g.g, c.out.g);
    EXPECT_EQ(g.b, c.out.b);
  }
}

}  // namespace
