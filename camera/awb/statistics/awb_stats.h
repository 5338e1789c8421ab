// Statistics module: exposure update, colour conversion and the full, quarter and custom scans.
#ifndef CAMERA_AWB_AWB_STATS_H
#define CAMERA_AWB_AWB_STATS_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_scaled_block.h"
#include "awb_statistics.h"

AWB_API int QmAwbStatsInitialize(const AwbStatistics* statistics, const int32_t* quarterSwitch);
AWB_API int QmAwbDivisionInitialize_to_Statistics(const AwbDivisionParam* param);
AWB_API int QmAwbStatsUpdateExposure(void);
AWB_API int QmAwbStatsConvertColor(AwbColor* out, int32_t r, int32_t g, int32_t b);
AWB_API int QmAwbStatsCalculateAuto(const AwbGain* unused);
AWB_API int QmAwbStatsCalculateAutoQuarter(const AwbGain* unused);
AWB_API int QmAwbStatsCalculateAutoLiveview(const AwbGain* unused);
AWB_API int QmAwbStatsCalculateCustom(void);

// The descriptor QmAwbSetStatistics handed over, and its block count
// (width x height; 0 for a grid with a non-positive side).
const AwbStatistics* AwbStatsDescriptor();
uint32_t AwbStatsGridBlocks(const AwbStatistics& s);

// The evaluation window (inclusive bounds) within the grid.
struct AwbWindow {
  uint32_t firstColumn, lastColumn, firstRow, lastRow;
  bool empty;
};
AwbWindow AwbStatsClampedWindow(const AwbStatistics& s);

// Delta BV of a frame from its mean G and the AE target, Q16 EV, always within
// +/-32 EV (the reach of any finite ratio of 32-bit values).
int32_t AwbDeltaBvFromMean(uint32_t sum, uint32_t blocks, uint32_t aeTarget);
constexpr int32_t kAwbDeltaBvLimit = 32 << 16;

#endif
