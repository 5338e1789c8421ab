// The two smaller exported tables: the flash design data and the colour-temperature table.
#ifndef CAMERA_AWB_AWB_TABLES_H
#define CAMERA_AWB_AWB_TABLES_H

#include <stdint.h>

struct AwbFlashDesignData {
  int32_t weightFactor;    // P0
  int32_t minFlashGain;    // P1, EV
  int32_t bvLow, bvHigh;   // P2, P3
  int32_t rHigh, rLow;     // P4, P5, times aR
  int32_t bHigh, bLow;     // P6, P7, times aB
  int32_t colorFactor[3];  // P8-P10
  int32_t matrix[9];       // row-major
};

struct AwbColorTempEntry {
  int32_t threshold;  // Q16, rising
  int32_t kelvin;     // falling
};

constexpr int kAwbColorTempCapacity = 8;

struct AwbColorTempTable {
  int32_t count;
  int32_t unused[2];
  AwbColorTempEntry entry[kAwbColorTempCapacity];
};

static_assert(sizeof(AwbFlashDesignData) == 80, "flash design table");
static_assert(sizeof(AwbColorTempTable) == 76, "colour-temperature table");

#endif
