// Frame brightness against the AE target (delta BV) and the smoothed BV of live view and movie.
#include <math.h>

#include "awb_exposure.h"
#include "awb_lpf.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "q16_arith.h"

// A mean below one unit (or a zero target) makes the logarithm infinite; such
// frames take the nearest bound, which is as dark (or bright) as any finite
// ratio of 32-bit values can be, so offset BV stays finite. With neither a mean
// nor a target there is no ratio at all: 0.
int32_t AwbDeltaBvFromMean(uint32_t sum, uint32_t blocks, uint32_t aeTarget) {
  if (sum == 0 || blocks == 0) return 0;
  const uint32_t mean = sum / blocks;
  if (mean == 0) return aeTarget == 0 ? 0 : -kAwbDeltaBvLimit;
  if (aeTarget == 0) return kAwbDeltaBvLimit;
  const double ratio = static_cast<double>(mean) / static_cast<double>(aeTarget);
  const double ev = log10(ratio) / 0.30103 * 65536.0;
  if (ev <= -static_cast<double>(kAwbDeltaBvLimit)) return -kAwbDeltaBvLimit;
  if (ev >= static_cast<double>(kAwbDeltaBvLimit)) return kAwbDeltaBvLimit;
  return static_cast<int32_t>(ev);
}

AWB_API int QmAwbStatsUpdateExposure(void) {
  const AwbStatistics& s = *AwbStatsDescriptor();
  const uint32_t n = AwbStatsGridBlocks(s);
  const AwbBlockStat* blocks = AwbAddressGet<const AwbBlockStat>(s.blocks);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += static_cast<uint32_t>(blocks[i].g >> 16);
  const int32_t deltaBv = AwbDeltaBvFromMean(sum, n, QmAwbExposureGetAeTargert());
  int32_t bv = QmAwbExposureGetBV();
  if (QmAwbStatusGetAwbCapture() != kAwbCaptureStill) QmAwbLPFCalculateBV(&bv);
  QmAwbExposureSetBV(bv);
  QmAwbExposureSetDeltaBV(deltaBv);
  return 1;
}
