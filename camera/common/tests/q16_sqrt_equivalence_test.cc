// The floating-point-estimate square root against the shift-and-Newton one it
// replaced.
#include <gtest/gtest.h>
#include <stdint.h>

#include <thread>

#include "q16_reference.h"
#include "q16_sqrt.h"

namespace {

// Both ends of every run of equal roots, and the square in between, for all
// 2^16 roots.
TEST(Q16SqrtEquivalence, EveryRunOfEqualRoots) {
  int mismatches = 0;
  for (uint32_t r = 0; r <= 0xFFFF; ++r) {
    const uint32_t first = r * r;
    const uint32_t last = r == 0xFFFF ? 0xFFFFFFFFu : (r + 1) * (r + 1) - 1;
    for (uint32_t u : {first, first + r, last}) {
      mismatches += q16::ISqrt(u) != r;
      mismatches += q16::ISqrt(u) != q16_reference::ISqrt(u);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16SqrtEquivalence, EverySmallInput) {
  int mismatches = 0;
  for (uint32_t u = 0; u < (1u << 22); ++u) mismatches += q16::ISqrt(u) != q16_reference::ISqrt(u);
  EXPECT_EQ(mismatches, 0);
}

TEST(Q16SqrtEquivalence, FourMillionRandomInputs) {
  q16_reference::Lcg rng{77};
  int mismatches = 0;
  for (int i = 0; i < (1 << 22); ++i) {
    const uint32_t u = rng.Next();
    mismatches += q16::ISqrt(u) != q16_reference::ISqrt(u);
  }
  EXPECT_EQ(mismatches, 0);
}

#if Q16_EXHAUSTIVE_TESTS
// Mismatches among the inputs whose roots are r0 ... r1 - 1; the runs of equal
// roots tile the 32-bit range.
uint64_t MismatchesForRoots(uint32_t r0, uint32_t r1) {
  uint64_t mismatches = 0;
  for (uint32_t r = r0; r < r1; ++r) {
    const uint32_t first = r * r;
    const uint32_t last = r == 0xFFFF ? 0xFFFFFFFFu : (r + 1) * (r + 1) - 1;
    for (uint32_t u = first;; ++u) {
      mismatches += q16::ISqrt(u) != r;
      if (u == last) break;
    }
  }
  return mismatches;
}

// Every 32-bit input, on four threads (host builds without sanitizers only: a
// few seconds there, far too long under an emulator).
TEST(Q16SqrtEquivalence, EveryInput) {
  constexpr int kThreads = 4;
  // Equal shares of inputs: the root bounds of quarters of the range.
  const uint32_t bounds[kThreads + 1] = {0, 0x8000, 0xB505, 0xDDB4, 0x10000};
  uint64_t mismatches[kThreads] = {};
  std::thread workers[kThreads];
  for (int i = 0; i < kThreads; ++i)
    workers[i] = std::thread([&mismatches, &bounds, i] {
      mismatches[i] = MismatchesForRoots(bounds[i], bounds[i + 1]);
    });
  for (std::thread& t : workers) t.join();
  for (uint64_t m : mismatches) EXPECT_EQ(m, 0u);
}
#endif

}  // namespace
