// Flash path state and the ambient and pre-flash inputs the camera stack hands over.
#include <string.h>

#include "awb_flash.h"
#include "awb_flash_state.h"

namespace {

AwbFlashState gFlash;

}  // namespace

AwbFlashState& AwbFlash() { return gFlash; }

// width x height as the kept 16-bit values, never more than the copy holds.
int AwbFlashGridBlocks() {
  const int32_t n = static_cast<int32_t>(gFlash.width) * gFlash.height;
  if (gFlash.width <= 0 || gFlash.height <= 0) return 0;
  return n > kAwbFlashBlocks ? kAwbFlashBlocks : static_cast<int>(n);
}

bool AwbFlashHasInputs(const AwbFlashState& st) {
  return st.preFlashAe != nullptr && st.design != nullptr;
}

AWB_API int VTX_FlashAWBInitialize(int32_t width, int32_t height, const AwbStatistics* statistics,
                                   const AwbFlashDesignData* design) {
  gFlash.width = static_cast<int16_t>(width);
  gFlash.height = static_cast<int16_t>(height);
  gFlash.statistics = statistics;
  gFlash.design = design;
  gFlash.previousGain = AwbGain{0, 0, 0};
  memset(gFlash.zoneHistory, 0, sizeof gFlash.zoneHistory);
  return 1;
}

AWB_API int VTX_QmAwbSetAeInfo_for_NoFlash(const AwbAeInfo* ae) {
  gFlash.noFlashBv = ae->words[kAeBv];
  return 1;
}

AWB_API int VTX_QmAwbSetAeInfo_for_PreFlash(const AwbAeInfo* ae) {
  gFlash.preFlashAe = ae;
  return 1;
}

AWB_API int VTX_QmAwbSetBlockUnit_NoFlash(const AwbBlockStat* blocks) {
  const int n = AwbFlashGridBlocks();
  for (int i = 0; i < n; ++i) {
    gFlash.noFlashBlocks[i][0] = blocks[i].r;
    gFlash.noFlashBlocks[i][1] = blocks[i].g;
    gFlash.noFlashBlocks[i][2] = blocks[i].b;
  }
  return 1;
}

AWB_API int VTX_QmAwbSetBlockUnit_PreFlash(const AwbBlockStat* blocks) {
  gFlash.preFlashBlocks = blocks;
  return 1;
}

AWB_API int VTX_QmAwbSetAwbGain_NoFlash(const AwbGain* gain) {
  gFlash.noFlashGain = *gain;
  return 1;
}

AWB_API int VTX_QmAwbSetCCM_NoFlash(const int32_t* matrix) {
  memcpy(gFlash.noFlashMatrix, matrix, sizeof gFlash.noFlashMatrix);
  return 1;
}

AWB_API int VTX_Get_Flash_CCM(int32_t* out) {
  memcpy(out, gFlash.flashMatrix, sizeof gFlash.flashMatrix);
  return 1;
}
