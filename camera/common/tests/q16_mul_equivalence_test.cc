// The one-multiply Q16 product against the four half-word products it replaced.
#include <gtest/gtest.h>
#include <stdint.h>

#include "q16_arith.h"
#include "q16_reference.h"

namespace {

// Operands built from every pairing of these high and low halves: signs,
// carries out of the low term, the rounding boundary and the extremes.
constexpr uint32_t kHalves[] = {0x0000, 0x0001, 0x0002, 0x7FFE, 0x7FFF, 0x8000, 0x8001,
                                0xFFFE, 0xFFFF, 0x1234, 0xEDCB, 0x00FF, 0xFF00, 0x5555};

TEST(Q16MulEquivalence, EveryPairOfStructuredOperands) {
  uint32_t operands[sizeof(kHalves) / sizeof(kHalves[0]) * sizeof(kHalves) / sizeof(kHalves[0])];
  int n = 0;
  for (uint32_t hi : kHalves)
    for (uint32_t lo : kHalves) operands[n++] = hi << 16 | lo;
  int mismatches = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int32_t a = q16::Wrap(operands[i]), b = q16::Wrap(operands[j]);
      mismatches += q16::Mul(a, b) != q16_reference::Mul(a, b);
    }
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16MulEquivalence, EveryLowTermAgainstEveryHighHalf) {
  // All 2^16 low halves of a against structured b: every rounding of the low
  // term.
  int mismatches = 0;
  for (uint32_t lo = 0; lo <= 0xFFFF; ++lo)
    for (uint32_t hi : kHalves)
      for (uint32_t b : {0x00018000u, 0xFFFF8001u, 0x7FFFFFFFu, 0x80000000u, 0x0001DE48u}) {
        const int32_t a = q16::Wrap(hi << 16 | lo), bs = q16::Wrap(b);
        mismatches += q16::Mul(a, bs) != q16_reference::Mul(a, bs);
      }
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16MulEquivalence, SixteenMillionRandomPairs) {
  q16_reference::Lcg rng{2024};
  int mismatches = 0;
  for (int i = 0; i < (1 << 24); ++i) {
    const int32_t a = q16::Wrap(rng.Next());
    // Every fourth operand small, as block values and gains are.
    const uint32_t raw = rng.Next();
    const int32_t b = (i & 3) == 0 ? q16::Wrap(raw) >> 12 : q16::Wrap(raw);
    mismatches += q16::Mul(a, b) != q16_reference::Mul(a, b);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
