// Deterministic inputs and the hash of records for the white balance's recorded-hash tests.
#ifndef CAMERA_AWB_TESTS_AWB_RECORD_HASH_H
#define CAMERA_AWB_TESTS_AWB_RECORD_HASH_H

#include <stddef.h>
#include <stdint.h>

namespace awb_test {

// Deterministic generator of 24-bit values, the same on every ABI.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int32_t Range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }
};

// FNV-1a over bytes.
inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace awb_test

#endif
