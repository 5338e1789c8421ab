// The first, literal forms of the Q16 primitives, kept as references for the
// faster ones.
#ifndef CAMERA_COMMON_TESTS_Q16_REFERENCE_H
#define CAMERA_COMMON_TESTS_Q16_REFERENCE_H

#include <stdint.h>

#include "q16_arith.h"

namespace q16_reference {

// Four half-word products in wrapping 32-bit arithmetic.
inline int32_t Mul(int32_t a, int32_t b) {
  const uint32_t ah = static_cast<uint32_t>(a >> 16);
  const uint32_t al = static_cast<uint32_t>(a) & 0xFFFFu;
  const uint32_t bh = static_cast<uint32_t>(b >> 16);
  const uint32_t bl = static_cast<uint32_t>(b) & 0xFFFFu;
  const uint32_t sum = ah * bh * 0x10000u + ah * bl + al * bh + ((al * bl + 0x8000u) >> 16);
  return q16::Wrap(sum);
}

// Shift estimate, then Newton steps until they stop falling.
inline uint32_t ISqrt(uint32_t u) {
  if (u == 0) return 0;
  uint32_t r = 1;
  uint32_t t = u;
  while (r < t) {
    r <<= 1;
    t >>= 1;
  }
  for (;;) {
    const uint32_t c = (r + u / r) >> 1;
    if (c >= r) return r;
    r = c;
  }
}

// Deterministic 32-bit generator, the same on every ABI.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
  }
};

}  // namespace q16_reference

#endif
