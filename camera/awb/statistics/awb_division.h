// Block division: per-scan thresholds and levels, and the groups each block counts for.
#ifndef CAMERA_AWB_AWB_DIVISION_H
#define CAMERA_AWB_AWB_DIVISION_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_statistics.h"
#include "awb_stats.h"

// Bands in the low bits of a block code.
constexpr int32_t kAwbBandBright = 0;
constexpr int32_t kAwbBandMiddle = 1;
constexpr int32_t kAwbBandDark = 2;

// One scan's pass over a grid: the blocks of every `step`-th row and column of
// the inclusive window from its first corner, scaled by `preset`. Codes go to
// `codes` and the integer R, G, B to the running `sums` when they are not null.
struct AwbScanPass {
  const AwbBlockStat* blocks;
  uint32_t stride;
  uint32_t firstColumn, lastColumn, firstRow, lastRow, step;
  AwbGain preset;
  int32_t* codes;
  uint32_t* sums;
};
// Divides every block of the pass into the status accumulators and leaves the
// last block's degree and zone in the zone state.
void AwbDivideBlocks(const AwbScanPass& pass);

AWB_API int QmAwbDivisionInitialize(const AwbDivisionParam* param);
AWB_API int QmAwbDivisionSetup(void);
AWB_API int32_t QmAwbDivisionCalculate(const AwbColor* color, int32_t r, int32_t g, int32_t b);
AWB_API int32_t QmAwbDivisionAssignBlock(const int32_t* rgb, const int32_t* groups,
                                         const int32_t* ratios);

#endif
