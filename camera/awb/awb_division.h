// Block division: per-scan thresholds and levels, and the groups each block counts for.
#ifndef CAMERA_AWB_AWB_DIVISION_H
#define CAMERA_AWB_AWB_DIVISION_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_stats.h"

// Bands in the low bits of a block code.
constexpr int32_t kAwbBandBright = 0;
constexpr int32_t kAwbBandMiddle = 1;
constexpr int32_t kAwbBandDark = 2;

// QmAwbDivisionCalculate for a block already scaled by the preset gain.
int32_t AwbDivideScaledBlock(const AwbScaledBlock& block);

AWB_API int QmAwbDivisionInitialize(const AwbDivisionParam* param);
AWB_API int QmAwbDivisionSetup(void);
AWB_API int32_t QmAwbDivisionCalculate(const AwbColor* color, int32_t r, int32_t g, int32_t b);
AWB_API int32_t QmAwbDivisionAssignBlock(const int32_t* rgb, const int32_t* groups,
                                         const int32_t* ratios);

#endif
