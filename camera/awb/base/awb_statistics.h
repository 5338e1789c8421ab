// The block statistics descriptor and one statistics block, as the camera stack hands them over.
#ifndef CAMERA_AWB_AWB_STATISTICS_H
#define CAMERA_AWB_AWB_STATISTICS_H

#include <stddef.h>
#include <stdint.h>

#include "awb_records.h"

// R, G, B with 16 fraction bits; only the integer parts are used.
struct AwbBlockStat {
  int32_t r;
  int32_t g;
  int32_t b;
  int32_t unused;
};

struct AwbStatistics {
  int32_t width;
  int32_t height;
  int32_t unused2[2];
  int32_t firstColumn;
  int32_t firstRow;
  int32_t lastColumn;
  int32_t lastRow;
  int32_t unused8[4];
  AwbAddress blocks;
};

static_assert(sizeof(AwbBlockStat) == 16, "a block is 16 bytes");
static_assert(offsetof(AwbStatistics, firstColumn) == 16, "descriptor word 4");
static_assert(offsetof(AwbStatistics, blocks) == 48, "descriptor word 12");

#endif
