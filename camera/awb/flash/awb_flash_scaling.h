// Conversions of the flash path from double precision back to Q16 integers.
#ifndef CAMERA_AWB_AWB_FLASH_SCALING_H
#define CAMERA_AWB_AWB_FLASH_SCALING_H

#include <stdint.h>

// Truncation toward zero, saturated to the int32 range so no conversion is out of range.
inline int32_t AwbTruncate(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// v x 65536 as the flash path scales a sum before dividing.
inline int32_t AwbScaleQ16(uint32_t v) { return AwbTruncate(static_cast<double>(v) * 65536.0); }

#endif
