// Shot-to-shot stability of the flash gain: zone pattern, gain change and centre R/B ratio.
#include <string.h>

#include "awb_flash.h"
#include "awb_flash_scaling.h"
#include "awb_flash_state.h"
#include "awb_flash_tables.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

constexpr int kPatternSpan = 150;
constexpr int32_t kFifth = 13107;  // 0.2
constexpr int32_t kSensitivitySpan = 983;
constexpr int kCentreFirst = 4;  // rows and columns 4-11 of the 16 x 16 grid
constexpr int kCentreSide = 8;

int ZoneOf(int32_t code) { return (static_cast<uint32_t>(code) >> 4) & 0xF; }

}  // namespace

// Without a per-block code buffer there is nothing to copy: the codes are all 0.
// The address word is only meaningful once debug output was set; before that it
// holds whatever the caller's work memory held.
AWB_API int SetAssignedGrpCategory(void) {
  AwbFlashState& f = AwbFlash();
  const int32_t* codes =
      QmAwbStatusGetDebugInfoFlag() ? QmAwbStatusGetBlockGroupCategory() : nullptr;
  if (codes == nullptr) {
    memset(f.blockCodes, 0, sizeof f.blockCodes);
  } else {
    memcpy(f.blockCodes, codes, sizeof f.blockCodes);
  }
  return 1;
}

AWB_API int32_t GetPatternRatio(void) {
  AwbFlashState& f = AwbFlash();
  int16_t count[kAwbFlashZones] = {};
  for (int32_t code : f.blockCodes) {
    const int z = ZoneOf(code);
    if (z < kAwbFlashZones) ++count[z];
  }
  int history = 0;
  int distance = 0;
  for (int z = 0; z < kAwbFlashZones; ++z) {
    history += f.zoneHistory[z];
    distance +=
        f.zoneHistory[z] > count[z] ? f.zoneHistory[z] - count[z] : count[z] - f.zoneHistory[z];
  }
  if (history == 0) distance = 0;
  memcpy(f.zoneHistory, count, sizeof count);
  if (distance > kPatternSpan - 1) return 0;
  return AwbTruncate((1.0 - distance / static_cast<double>(kPatternSpan)) * 65536.0);
}

AWB_API int32_t GetGainRatio(int32_t diff, int32_t strength) {
  const int32_t b = q16::Mul(strength, kFifth);
  if (diff >= b || b == 0) return 0;
  return q16::WrapSub(q16::kOne, q16::Mul(q16::Div(q16::kOne, b), diff));
}

AWB_API int32_t GetSensitivityRatio(int32_t diff) {
  if (diff > kSensitivitySpan - 1) return 0;
  return q16::WrapSub(q16::kOne, q16::Mul(q16::Div(q16::kOne, kSensitivitySpan), diff));
}

// Centre R/B ratio of the pre-flash blocks, the outer blocks weighted a little less.
AWB_API int32_t GetSensitivityofstat(void) {
  const AwbFlashState& f = AwbFlash();
  if (f.preFlashBlocks == nullptr) return 0;
  uint32_t sumR = 0;
  uint32_t sumB = 0;
  for (int row = 0; row < kCentreSide; ++row) {
    for (int col = 0; col < kCentreSide; ++col) {
      const AwbBlockStat& blk =
          f.preFlashBlocks[(kCentreFirst + row) * kAwbFlashSide + kCentreFirst + col];
      const int32_t w = kAwbFlashCentreMask[row][col];
      sumR += static_cast<uint32_t>(q16::Mul(blk.r, w)) >> 16;
      sumB += static_cast<uint32_t>(q16::Mul(blk.b, w)) >> 16;
    }
  }
  return q16::Div(AwbScaleQ16(sumR >> 6), AwbScaleQ16(sumB >> 6));
}
