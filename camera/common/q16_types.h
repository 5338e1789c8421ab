// Q16 value types shared by the camera libraries: a gain triple and a breakpoint.
#ifndef CAMERA_COMMON_Q16_TYPES_H
#define CAMERA_COMMON_Q16_TYPES_H

#include <stdint.h>

// Red, green and blue gains, Q16 (0x10000 is 1.0).
struct AwbGain {
  int32_t r;
  int32_t g;
  int32_t b;
};

// One point of a breakpoint table; x rises from point to point.
struct AwbPoint {
  int32_t x;
  int32_t y;
};

static_assert(sizeof(AwbGain) == 12, "AwbGain is three words");
static_assert(sizeof(AwbPoint) == 8, "AwbPoint is two words");

#endif
