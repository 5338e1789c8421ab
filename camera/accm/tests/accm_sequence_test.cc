// A recorded frame sequence through the built-in tables: the matrices must be
// bit-identical on every platform (the hash is the same on the host and armhf).
#include <stdint.h>

#include <gtest/gtest.h>

#include "accm_api.h"

namespace {

// FNV-1a over the bytes of each matrix word, in little-endian order.
uint64_t Hash(uint64_t h, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) {
    h ^= (u >> (8 * i)) & 0xFFu;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Gains from deep tungsten to shade, BVs from below the dark blend to bright
// daylight, chroma gains around 1.0.
uint64_t RunSequence(int movie) {
  AccmWorkData work;
  EXPECT_EQ(QmAccmCreate(&work, sizeof work, movie), 1);
  uint64_t h = 0xCBF29CE484222325ull;
  for (int frame = 0; frame < 240; ++frame) {
    const AwbGain gain = {0x12000 + (frame % 17) * 0x1800, 0x10000, 0x11000 + (frame % 13) * 0x2400};
    const int32_t bv = -0x90000 + (frame % 31) * 0x9000;
    const int32_t chroma = frame % 5 == 0 ? 0x10000 : 0xC000 + (frame % 7) * 0x1800;
    QmAccmSetInputAll(&gain, 0x20000, 0x30000, 0x50000, bv, chroma);
    int32_t ccm[9];
    QmAccmCalcCCM(ccm);
    for (int32_t v : ccm) h = Hash(h, v);
  }
  return h;
}

TEST(AccmSequence, MatricesAreTheSameOnEveryPlatform) {
  // Recorded on the host; they change only with the seed tables.
  EXPECT_EQ(RunSequence(0), 0x054DD70029084990ull);
  EXPECT_EQ(RunSequence(1), 0x406EF52E61353058ull);
}

}  // namespace
