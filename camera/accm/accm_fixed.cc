// Scalar Q16 arithmetic of the colour-matrix library, under its own exported names.
#include "accm_api.h"
#include "accm_sqrt_table.h"
#include "q16_arith.h"

namespace {

// Brings x into 2^24 ... 2^26 - 1 by shifts of two bits; *n counts them
// (+1 per right shift, -1 per left shift).
uint32_t NormaliseForSqrt(uint32_t x, int* n) {
  while (x >= (1u << 26)) {
    x >>= 2;
    ++*n;
  }
  while (x < (1u << 24)) {
    x <<= 2;
    --*n;
  }
  return x;
}

// Q16 reciprocal square root of a normalised x, refined once from its table seed.
int32_t InverseSqrt(int32_t x) {
  const int32_t c = kSqrtTable[(static_cast<uint32_t>(x) + 0x8000u) >> 16];
  if ((x & 0xFFFF) == 0) return (c + 16) >> 5;
  int32_t e = q16::Mul((q16::Mul(x, c) + 16) >> 5, c);
  e = e < 0x600000 ? 0x600000 - e : 0;
  return (q16::Mul((e + 16) >> 5, c) + 16) >> 6;
}

}  // namespace

extern "C" {

int32_t QmAccmFixMul(int32_t a, int32_t b) { return q16::Mul(a, b); }

int32_t QmAccmFixInv(int32_t b) { return q16::Reciprocal(b); }

int32_t QmAccmFixDiv(int32_t a, int32_t b) { return q16::Div(a, b); }

int32_t QmAccmFixSqrt(int32_t a) {
  if (a == 0) return 0;
  if (a == INT32_MIN) a = INT32_MAX;
  int n = 0;
  const int32_t x = static_cast<int32_t>(NormaliseForSqrt(static_cast<uint32_t>(a < 0 ? -a : a), &n));
  const int32_t root = q16::Mul(x, InverseSqrt(x));
  if (n > 0) return q16::Wrap(static_cast<uint32_t>(root) << n);
  return root >> -n;
}

}  // extern "C"
