// Custom white balance: the gain that makes the window's mean colour neutral (a grey card).
#include "awb_stats.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

// (sumG * 256 / sum) << 8 in unsigned 32-bit arithmetic, as the gain of one channel.
int32_t ChannelGain(uint32_t sumG, uint32_t sum) { return q16::Wrap(((sumG * 256u) / sum) << 8); }

}  // namespace

AWB_API int QmAwbStatsCalculateCustom(void) {
  const AwbStatistics& s = *AwbStatsDescriptor();
  const AwbBlockStat* blocks = AwbAddressGet<const AwbBlockStat>(s.blocks);
  const AwbWindow w = AwbStatsClampedWindow(s);
  uint32_t sum[3] = {0, 0, 0};
  for (uint32_t row = w.firstRow; !w.empty && row <= w.lastRow; ++row) {
    for (uint32_t col = w.firstColumn; col <= w.lastColumn; ++col) {
      const AwbBlockStat& k = blocks[row * static_cast<uint32_t>(s.width) + col];
      sum[0] += static_cast<uint32_t>(k.r >> 16);
      sum[1] += static_cast<uint32_t>(k.g >> 16);
      sum[2] += static_cast<uint32_t>(k.b >> 16);
    }
  }
  if (sum[0] == 0 || sum[1] == 0 || sum[2] == 0) return 0;
  const AwbGain g{ChannelGain(sum[1], sum[0]), q16::kOne, ChannelGain(sum[1], sum[2])};
  QmAwbStatusSetWBGain(&g);
  return 1;
}
