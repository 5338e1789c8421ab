// Powers of two in Q16 from a 256-entry table of 2^(i/256), and the Newton reciprocal.
#include <stdint.h>

#include "awb_flash.h"
#include "q16_arith.h"

namespace {

constexpr int kPower2Entries = 256;

// e^x by its series; x stays below ln 2, where 30 terms are exact to the last bit.
constexpr double Exp(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 30; ++k) {
    term *= x / k;
    sum += term;
  }
  return sum;
}

struct Power2Table {
  int16_t t[kPower2Entries];
};

// T2[i] = floor(256 * 2^(i / 256)): 256 ... 510.
constexpr Power2Table MakePower2Table() {
  Power2Table table{};
  for (int i = 0; i < kPower2Entries; ++i) {
    table.t[i] = static_cast<int16_t>(256.0 * Exp(0.69314718055994530942 * i / kPower2Entries));
  }
  return table;
}

constexpr Power2Table kPower2 = MakePower2Table();
static_assert(kPower2.t[0] == 256 && kPower2.t[128] == 362 && kPower2.t[255] == 510,
              "2^(i/256) table");

// 2^(n + 8) for a whole n of 0 ... 14 (every larger power overflows Q16 anyway).
constexpr uint32_t kLargestWholePower = 14;

}  // namespace

AWB_API int32_t VTX_QmAwbFixInv(int32_t b) { return q16::Reciprocal(b); }

// 2^x saturates at the largest Q16 value from x = 15.0 on, where the table's
// product no longer fits 32 bits; far below zero it falls to 0.
AWB_API int32_t VTX_Fix_Power2(int32_t x) {
  const uint32_t a = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  uint32_t n = a >> 16;
  uint32_t f = a & 0xFFFFu;
  if (x >= 0) {
    if (n > kLargestWholePower) return INT32_MAX;
    return kPower2.t[f >> 8] * static_cast<int32_t>((0x10000u << n) >> 8);
  }
  if (f != 0) {
    n += 1;
    f = 0x10000u - f;
  }
  const uint32_t scale = n < 32 ? (0x10000u >> n) >> 8 : 0u;
  return kPower2.t[f >> 8] * static_cast<int32_t>(scale);
}
