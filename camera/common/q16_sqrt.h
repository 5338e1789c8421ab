// Integer square root of the camera libraries: the square root rounded down.
#ifndef CAMERA_COMMON_Q16_SQRT_H
#define CAMERA_COMMON_Q16_SQRT_H

#include <math.h>
#include <stdint.h>

namespace q16 {

// The integer root is the truncated double square root: for u below 2^32 whose
// root is not an integer k, sqrt(u) <= sqrt(k^2 - 1) lies at least 2^-17 below
// k, far more than the correctly rounded square root can move it, so it never
// truncates up to k. The equivalence tests hold it to the integer method for
// every 32-bit input. Per block, this replaces a shift loop and Newton steps
// with a division each.
inline uint32_t ISqrt(uint32_t u) { return static_cast<uint32_t>(sqrt(static_cast<double>(u))); }

}  // namespace q16

#endif
