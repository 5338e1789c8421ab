// Q16 fixed-point multiply and Newton-reciprocal divide, in wrapping 32-bit arithmetic.
#ifndef CAMERA_COMMON_Q16_ARITH_H
#define CAMERA_COMMON_Q16_ARITH_H

#include <stdint.h>

namespace q16 {

constexpr int32_t kOne = 0x10000;

// Two's-complement wrapping, done in unsigned types so no step is undefined.
constexpr int32_t Wrap(uint32_t v) {
  return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v)
                          : static_cast<int32_t>(v - 0x80000000u) - 0x7FFFFFFF - 1;
}
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return Wrap(0u - static_cast<uint32_t>(a)); }

// Truncating signed division; the one quotient that does not fit (INT32_MIN / -1)
// wraps, and a zero divisor gives 0 rather than a trap.
constexpr int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapNeg(a);
  return a / b;
}

// Rounded Q16 product: high halves signed, low halves unsigned, the rounding
// applied to the low-by-low term only. That sum is (a*b + 0x8000) >> 16 of the
// full 64-bit product (the high terms are whole multiples of 2^16 and pass the
// shift unchanged), so one wide multiply gives the same 32 bits.
constexpr int32_t Mul(int32_t a, int32_t b) {
  const int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
  return Wrap(static_cast<uint32_t>(static_cast<uint64_t>((product + 0x8000) >> 16)));
}

constexpr int BitLength(uint32_t m) { return m == 0 ? 0 : 32 - __builtin_clz(m); }

// Q16 reciprocal of b by six Newton steps from a power-of-two estimate.
// Meaningless (but harmless) for a raw b of 0, 1 or -1.
constexpr int32_t Reciprocal(int32_t b) {
  const uint32_t m = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
  const int shift = BitLength(m);
  int32_t e = Wrap(shift >= 32 ? 0u : 0xFFFFFFFFu >> shift);
  const int32_t mq = Wrap(m);
  for (int i = 0; i < 6; ++i) e = Mul(e, WrapSub(0x20000, Mul(mq, e)));
  return b < 0 ? WrapNeg(e) : e;
}

constexpr int32_t Div(int32_t a, int32_t b) { return Mul(a, Reciprocal(b)); }

}  // namespace q16

#endif
