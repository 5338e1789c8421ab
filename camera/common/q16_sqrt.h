// Integer square root of the camera libraries: the square root rounded down.
#ifndef CAMERA_COMMON_Q16_SQRT_H
#define CAMERA_COMMON_Q16_SQRT_H

#include <math.h>
#include <stdint.h>

namespace q16 {

// The double square root of a 32-bit value truncates to the integer root (the
// root is correctly rounded and never within 2^-17 of the next integer); the
// correction keeps the result exact even where that does not hold. Per block,
// this replaces a shift loop and Newton steps with a division each.
inline uint32_t ISqrt(uint32_t u) {
  uint32_t r = static_cast<uint32_t>(sqrt(static_cast<double>(u)));
  if (static_cast<uint64_t>(r) * r > u) {
    --r;
  } else if (static_cast<uint64_t>(r + 1) * (r + 1) <= u) {
    ++r;
  }
  return r;
}

}  // namespace q16

#endif
