// Statistics scans: every window block (full scan) or one of each 2 x 2 cell (quarter scan).
#include "awb_stats.h"

#include "awb_division.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "awb_zone.h"
#include "q16_arith.h"

namespace {

const AwbStatistics* gStatistics;
const int32_t* gQuarterSwitch;
const AwbDivisionParam* gDivision;
uint32_t gQuarterPhase;
// The preset gain cannot change during a scan, so it is read once per scan.
AwbGain gScanPreset;

void PrepareScan() {
  QmAwbPGainGetPresetGain(&gScanPreset);
  QmAwbStatsUpdateExposure();
  QmAwbStatusGroupClear();
  QmAwbDivisionSetup();
  QmAwbZoneSetBlackCarbonThreshold();
}

// The window's blocks from its first corner plus (column, row) offsets, every `step`-th.
AwbScanPass PassOver(const AwbStatistics& s, const AwbWindow& w, uint32_t columnOffset,
                     uint32_t rowOffset, uint32_t step) {
  return AwbScanPass{AwbAddressGet<const AwbBlockStat>(s.blocks),
                     static_cast<uint32_t>(s.width),
                     w.firstColumn + columnOffset,
                     w.lastColumn,
                     w.firstRow + rowOffset,
                     w.lastRow,
                     step,
                     gScanPreset,
                     nullptr,
                     nullptr};
}

void StoreAverageLum(const uint32_t sum[3], uint32_t n) {
  if (n == 0) return;  // no average: the previous value stays
  AwbColor average;
  QmAwbStatsConvertColor(&average, q16::Wrap(sum[0] / n), q16::Wrap(sum[1] / n),
                         q16::Wrap(sum[2] / n));
  QmAwbStatusSetTotalAverageLum(average.c2);
}

}  // namespace

const AwbStatistics* AwbStatsDescriptor() { return gStatistics; }

// A first row or column that is negative (huge when compared unsigned, as the
// scans do) leaves the window empty; a last one beyond the grid is pulled in so
// that no block outside the caller's array is read.
AwbWindow AwbStatsClampedWindow(const AwbStatistics& s) {
  AwbWindow w{static_cast<uint32_t>(s.firstColumn), static_cast<uint32_t>(s.lastColumn),
              static_cast<uint32_t>(s.firstRow), static_cast<uint32_t>(s.lastRow), true};
  if (s.width <= 0 || s.height <= 0) return w;
  const uint32_t maxColumn = static_cast<uint32_t>(s.width) - 1;
  const uint32_t maxRow = static_cast<uint32_t>(s.height) - 1;
  if (w.lastColumn > maxColumn) w.lastColumn = maxColumn;
  if (w.lastRow > maxRow) w.lastRow = maxRow;
  w.empty = w.firstColumn > w.lastColumn || w.firstRow > w.lastRow;
  return w;
}

uint32_t AwbStatsGridBlocks(const AwbStatistics& s) {
  if (s.width <= 0 || s.height <= 0) return 0;
  return static_cast<uint32_t>(s.width) * static_cast<uint32_t>(s.height);
}

AWB_API int QmAwbStatsInitialize(const AwbStatistics* statistics, const int32_t* quarterSwitch) {
  gStatistics = statistics;
  gQuarterSwitch = quarterSwitch;
  return 1;
}

AWB_API int QmAwbDivisionInitialize_to_Statistics(const AwbDivisionParam* param) {
  gDivision = param;
  return 1;
}

AWB_API int QmAwbStatsConvertColor(AwbColor* out, int32_t r, int32_t g, int32_t b) {
  AwbGain preset;
  QmAwbPGainGetPresetGain(&preset);
  *out = AwbScaleBlock(r, g, b, preset).color;
  return 1;
}

AWB_API int QmAwbStatsCalculateAuto(const AwbGain*) {
  PrepareScan();
  const AwbStatistics& s = *gStatistics;
  const AwbWindow w = AwbStatsClampedWindow(s);
  uint32_t sum[3] = {0, 0, 0};
  if (!w.empty) {
    AwbScanPass pass = PassOver(s, w, 0, 0, 1);
    pass.codes = QmAwbStatusGetDebugInfoFlag() ? QmAwbStatusGetBlockGroupCategory() : nullptr;
    pass.sums = sum;
    AwbDivideBlocks(pass);
  }
  StoreAverageLum(sum, AwbStatsGridBlocks(s));
  return 1;
}

AWB_API int QmAwbStatsCalculateAutoQuarter(const AwbGain*) {
  PrepareScan();
  const AwbStatistics& s = *gStatistics;
  const AwbWindow w = AwbStatsClampedWindow(s);
  if (!w.empty) AwbDivideBlocks(PassOver(s, w, gQuarterPhase & 1, (gQuarterPhase >> 1) & 1, 2));
  gQuarterPhase = gQuarterPhase >= 3 ? 0 : gQuarterPhase + 1;
  return 1;
}

AWB_API int QmAwbStatsCalculateAutoLiveview(const AwbGain* gain) {
  if (gQuarterSwitch != nullptr && *gQuarterSwitch != 0)
    return QmAwbStatsCalculateAutoQuarter(gain);
  return QmAwbStatsCalculateAuto(gain);
}
