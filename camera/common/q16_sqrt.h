// Integer square root of the camera libraries (shift estimate, then Newton steps).
#ifndef CAMERA_COMMON_Q16_SQRT_H
#define CAMERA_COMMON_Q16_SQRT_H

#include <stdint.h>

namespace q16 {

constexpr uint32_t ISqrt(uint32_t u) {
  if (u == 0) return 0;
  uint32_t r = 1;
  uint32_t t = u;
  while (r < t) {
    r <<= 1;
    t >>= 1;
  }
  for (;;) {
    const uint32_t c = (r + u / r) >> 1;
    if (c >= r) return r;
    r = c;
  }
}

}  // namespace q16

#endif
