// Angle of a colour point in whole degrees (-90 ... 270) from a 65-entry arctangent table.
#ifndef CAMERA_AWB_AWB_DEGREE_H
#define CAMERA_AWB_AWB_DEGREE_H

#include <stdint.h>

// Arctangent of i/64 in whole degrees, i = 0 ... 64.
inline constexpr uint16_t kAwbArcTan[65] = {
    0,  1,  2,  3,  3,  4,  5,  6,  7,  8,  9,  10, 10, 11, 12, 13, 14, 15, 16, 17, 17, 18,
    19, 20, 21, 21, 22, 23, 23, 24, 25, 26, 27, 27, 28, 29, 29, 30, 31, 31, 32, 33, 33, 34,
    34, 35, 36, 36, 37, 38, 38, 39, 39, 39, 40, 41, 41, 42, 42, 43, 43, 43, 44, 44, 45};

// Degrees of atan(a / b) for 0 < a <= b; the quotient is at most 64. Colour
// values too large for the 32-bit form take the (slower) 64-bit one.
inline int32_t AwbArcTanDegrees(uint32_t a, uint32_t b) {
  const uint64_t i = b < (1u << 25) ? (64u * a + (b >> 1)) / b : (64ull * a + (b >> 1)) / b;
  return kAwbArcTan[i > 64 ? 64 : i];
}

// Each quadrant splits at its diagonal into two octants; in each the angle is a
// base plus or minus the arctangent of the smaller magnitude over the larger.
// Index: x < 0, y < 0, |x| > |y|. (Equal magnitudes give 45 either way.)
struct AwbOctant {
  int32_t base, sign;
};
inline constexpr AwbOctant kAwbOctants[8] = {
    {90, -1},  {0, 1},     // x > 0, y > 0
    {-90, 1},  {0, -1},    // x > 0, y < 0
    {90, 1},   {180, -1},  // x < 0, y > 0
    {270, -1}, {180, 1},   // x < 0, y < 0
};

inline uint32_t AwbMagnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

inline int32_t AwbDegree(int32_t x, int32_t y) {
  if (x == 0) return y < 0 ? 270 : 90;
  if (y == 0) return x < 0 ? 180 : 0;
  const uint32_t ax = AwbMagnitude(x), ay = AwbMagnitude(y);
  const bool xLarger = ax > ay;
  const AwbOctant& o = kAwbOctants[(x < 0) * 4 + (y < 0) * 2 + xLarger];
  const int32_t q = AwbArcTanDegrees(xLarger ? ay : ax, xLarger ? ax : ay);
  return o.base + o.sign * q;
}

#endif
