#ifndef HRSPO2_TESTS_RECORDED_DIGEST_H
#define HRSPO2_TESTS_RECORDED_DIGEST_H

// What the recorded bit-identity tests share: a digest of exact bit patterns
// and an input generator that needs no maths library, so the inputs are the
// same on every target.

#include <stdint.h>
#include <string.h>

namespace recorded_test {

// FNV-1a over the bit patterns of every value handed out.
struct Digest {
  uint32_t h = 2166136261u;
  void Add(uint32_t bits) {
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  }
  void Add(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    Add(bits);
  }
  void Add(int v) { Add(static_cast<uint32_t>(v)); }
};

// A rotating phasor in float only.
struct Phasor {
  float c, s, re = 1, im = 0;
  void Step() {
    const float r = c * re - s * im;
    im = s * re + c * im;
    re = r;
  }
};

}  // namespace recorded_test

#endif
