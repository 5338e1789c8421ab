// A block's colour after the preset gain: greenness, blueness and luminance.
#ifndef CAMERA_AWB_AWB_SCALED_BLOCK_H
#define CAMERA_AWB_AWB_SCALED_BLOCK_H

#include <stdint.h>

#include "q16_arith.h"
#include "q16_types.h"

// c0 greenness, c1 blueness, c2 luminance.
struct AwbColor {
  int32_t c0;
  int32_t c1;
  int32_t c2;
};

// A block's integer R, G, B, its preset-scaled red and blue and its colour triple.
struct AwbScaledBlock {
  int32_t rgb[3];
  int32_t pr, pb;
  AwbColor color;
};

inline AwbScaledBlock AwbScaleBlock(int32_t r, int32_t g, int32_t b, const AwbGain& preset) {
  AwbScaledBlock k{{r, g, b}, q16::Mul(r, preset.r), q16::Mul(b, preset.b), {0, 0, 0}};
  const int32_t rb = q16::WrapAdd(k.pr, k.pb);
  const int32_t g2 = q16::WrapMul(g, 2);
  k.color.c0 = q16::WrapAdd(q16::WrapSub(g2, rb), 2) >> 2;
  k.color.c1 = q16::WrapSub(k.pb, k.pr) >> 1;
  k.color.c2 = q16::WrapAdd(q16::WrapAdd(rb, g2), 2) >> 2;
  return k;
}

#endif
