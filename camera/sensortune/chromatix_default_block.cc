// The built-in main block. Our own placeholder tuning: a byte pattern made at
// compile time, so it costs no generated source and any patched range shows.

#include "chromatix_layout.h"

namespace sensortune {
namespace {

// 151 is odd, so every 256 consecutive bytes differ; the offset's upper bits
// shift the pattern so that no 256-byte window repeats the previous one.
constexpr uint8_t DefaultByte(uint32_t offset) {
  return static_cast<uint8_t>(offset * 151u + (offset >> 8));
}

constexpr MainBlock MakeDefaultMainBlock() {
  MainBlock block{};
  for (uint32_t i = 0; i < kMainBlockSize; ++i) block.bytes[i] = DefaultByte(i);
  return block;
}

}  // namespace

alignas(8) constexpr MainBlock kDefaultMainBlock = MakeDefaultMainBlock();

}  // namespace sensortune
