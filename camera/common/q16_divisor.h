// Truncating division by a divisor fixed for many dividends: a multiply by its reciprocal.
#ifndef CAMERA_COMMON_Q16_DIVISOR_H
#define CAMERA_COMMON_Q16_DIVISOR_H

#include <stdint.h>

#include "q16_arith.h"

namespace q16 {

// For a divisor d in 1 ... 2^31 - 1: with s = ceil(log2 d), m = ceil(2^(31+s) / d)
// fits in 32 bits, and floor(a * m / 2^(31+s)) = floor(a / d) for every a below
// 2^31 (the rounding-up error of m, below d, stays under 1 / d after scaling).
struct Divisor {
  int32_t d;
  uint32_t m;
  int shift;
};

// A divisor of 0 or below keeps no reciprocal: divide it with WrapDiv.
inline Divisor MakeDivisor(int32_t d) {
  if (d <= 0) return Divisor{d, 0, 0};
  const int s = BitLength(static_cast<uint32_t>(d) - 1u);
  const uint64_t power = 1ull << (31 + s);
  const uint32_t du = static_cast<uint32_t>(d);
  return Divisor{d, static_cast<uint32_t>((power + du - 1) / du), 31 + s};
}

// WrapDiv(n, v.d) for a positive v.d: the one magnitude of 2^31 divides the slow way.
inline int32_t DivideBy(int32_t n, const Divisor& v) {
  if (n == INT32_MIN) return WrapDiv(n, v.d);
  const uint32_t a = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(a) * v.m) >> v.shift);
  return n < 0 ? WrapNeg(Wrap(q)) : Wrap(q);
}

}  // namespace q16

#endif
