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

int32_t Integer(int32_t q16value) { return q16value >> 16; }

void PrepareScan() {
  QmAwbPGainGetPresetGain(&gScanPreset);
  QmAwbStatsUpdateExposure();
  QmAwbStatusGroupClear();
  QmAwbDivisionSetup();
  QmAwbZoneSetBlackCarbonThreshold();
}

int32_t DivideBlock(const AwbBlockStat& block, int32_t rgb[3]) {
  const AwbScaledBlock k =
      AwbScaleBlock(Integer(block.r), Integer(block.g), Integer(block.b), gScanPreset);
  for (int c = 0; c < 3; ++c) rgb[c] = k.rgb[c];
  QmAwbZoneCalc(&k.color);
  return AwbDivideScaledBlock(k);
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

AwbScaledBlock AwbScaleBlock(int32_t r, int32_t g, int32_t b, const AwbGain& preset) {
  AwbScaledBlock k{{r, g, b}, q16::Mul(r, preset.r), q16::Mul(b, preset.b), {0, 0, 0}};
  const int32_t rb = q16::WrapAdd(k.pr, k.pb);
  const int32_t g2 = q16::WrapMul(g, 2);
  k.color.c0 = q16::WrapAdd(q16::WrapSub(g2, rb), 2) >> 2;
  k.color.c1 = q16::WrapSub(k.pb, k.pr) >> 1;
  k.color.c2 = q16::WrapAdd(q16::WrapAdd(rb, g2), 2) >> 2;
  return k;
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
  int32_t* codes = QmAwbStatusGetDebugInfoFlag() ? QmAwbStatusGetBlockGroupCategory() : nullptr;
  const AwbBlockStat* blocks = AwbAddressGet<const AwbBlockStat>(s.blocks);
  const AwbWindow w = AwbStatsClampedWindow(s);
  uint32_t sum[3] = {0, 0, 0};
  for (uint32_t row = w.firstRow; !w.empty && row <= w.lastRow; ++row) {
    for (uint32_t col = w.firstColumn; col <= w.lastColumn; ++col) {
      int32_t rgb[3];
      const int32_t code = DivideBlock(blocks[row * static_cast<uint32_t>(s.width) + col], rgb);
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint32_t>(rgb[c]);
      if (codes != nullptr) *codes++ = code;
    }
  }
  StoreAverageLum(sum, AwbStatsGridBlocks(s));
  return 1;
}

AWB_API int QmAwbStatsCalculateAutoQuarter(const AwbGain*) {
  PrepareScan();
  const AwbStatistics& s = *gStatistics;
  const AwbBlockStat* blocks = AwbAddressGet<const AwbBlockStat>(s.blocks);
  const AwbWindow w = AwbStatsClampedWindow(s);
  const uint32_t rowStart = w.firstRow + ((gQuarterPhase >> 1) & 1);
  const uint32_t colStart = w.firstColumn + (gQuarterPhase & 1);
  for (uint32_t row = rowStart; !w.empty && row <= w.lastRow; row += 2) {
    for (uint32_t col = colStart; col <= w.lastColumn; col += 2) {
      int32_t rgb[3];
      DivideBlock(blocks[row * static_cast<uint32_t>(s.width) + col], rgb);
    }
  }
  gQuarterPhase = gQuarterPhase >= 3 ? 0 : gQuarterPhase + 1;
  return 1;
}

AWB_API int QmAwbStatsCalculateAutoLiveview(const AwbGain* gain) {
  if (gQuarterSwitch != nullptr && *gQuarterSwitch != 0)
    return QmAwbStatsCalculateAutoQuarter(gain);
  return QmAwbStatsCalculateAuto(gain);
}
