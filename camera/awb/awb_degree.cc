// Angle of a colour point in whole degrees (-90 ... 270) from a 65-entry arctangent table.
#include "awb_fixed_point.h"

namespace {

// Arctangent of i/64 in whole degrees, i = 0 ... 64.
constexpr uint16_t kArcTan[65] = {
    0,  1,  2,  3,  3,  4,  5,  6,  7,  8,  9,  10, 10, 11, 12, 13, 14, 15, 16, 17, 17, 18,
    19, 20, 21, 21, 22, 23, 23, 24, 25, 26, 27, 27, 28, 29, 29, 30, 31, 31, 32, 33, 33, 34,
    34, 35, 36, 36, 37, 38, 38, 39, 39, 39, 40, 41, 41, 42, 42, 43, 43, 43, 44, 44, 45};

// Degrees of atan(a / b) for 0 < a <= b; the quotient is at most 64. Colour
// values too large for the 32-bit form take the (slower) 64-bit one.
int32_t Q(uint32_t a, uint32_t b) {
  const uint64_t i = b < (1u << 25) ? (64u * a + (b >> 1)) / b : (64ull * a + (b >> 1)) / b;
  return kArcTan[i > 64 ? 64 : i];
}

uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

}  // namespace

AWB_API int32_t QmAwbGetXYtoDegree(int32_t x, int32_t y) {
  if (x == 0) return y < 0 ? 270 : 90;
  if (y == 0) return x < 0 ? 180 : 0;
  const uint32_t ax = Magnitude(x), ay = Magnitude(y);
  if (x > 0 && y > 0) return ax > ay ? Q(ay, ax) : 90 - Q(ax, ay);
  if (x > 0) return ax > ay ? -Q(ay, ax) : Q(ax, ay) - 90;
  if (y > 0) return ax > ay ? 180 - Q(ay, ax) : 90 + Q(ax, ay);
  return ax > ay ? 180 + Q(ay, ax) : 270 - Q(ax, ay);
}
