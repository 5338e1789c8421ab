// Reciprocal square-root seeds of QmAccmFixSqrt, computed at compile time.
#ifndef CAMERA_ACCM_ACCM_SQRT_TABLE_H
#define CAMERA_ACCM_ACCM_SQRT_TABLE_H

#include <stdint.h>

#include <array>

constexpr int kSqrtTableSize = 1025;

// The largest y with y * y * i <= 2^42, that is 2^21 / sqrt(i) rounded down.
constexpr int32_t InverseSqrtSeed(int i) {
  if (i == 0) return 0;
  uint64_t lo = 0;
  uint64_t hi = uint64_t{1} << 21;
  while (lo < hi) {
    const uint64_t mid = (lo + hi + 1) / 2;
    if (mid * mid * static_cast<uint64_t>(i) <= (uint64_t{1} << 42)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return static_cast<int32_t>(lo);
}

constexpr std::array<int32_t, kSqrtTableSize> MakeSqrtTable() {
  std::array<int32_t, kSqrtTableSize> t{};
  for (int i = 0; i < kSqrtTableSize; ++i) t[i] = InverseSqrtSeed(i);
  return t;
}

inline constexpr std::array<int32_t, kSqrtTableSize> kSqrtTable = MakeSqrtTable();

static_assert(kSqrtTable[1] == 2097152 && kSqrtTable[5] == 937874, "seed table");
static_assert(kSqrtTable[256] == 131072 && kSqrtTable[1024] == 65536, "seed table");

#endif
