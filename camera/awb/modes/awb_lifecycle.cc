// Creation of the single library instance and the per-frame inputs of the camera stack.
#include "awb_lifecycle.h"

#include <string.h>

#include "awb_build.h"
#include "awb_color_temp.h"
#include "awb_config.h"
#include "awb_division.h"
#include "awb_exposure.h"
#include "awb_flash.h"
#include "awb_flash_state.h"
#include "awb_gain_correction.h"
#include "awb_group.h"
#include "awb_lpf.h"
#include "awb_manual.h"
#include "awb_modes.h"
#include "awb_preset_gain.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "awb_tuning.h"
#include "awb_zone.h"

namespace {

constexpr int32_t kInitialBv = 5 << 16;

uint8_t* gWorkMemory;
const AwbDesignData* gDesign;

void HandOutSubBlocks(const AwbDesignData* d) {
  QmAwbDivisionInitialize(&d->division);
  QmAwbDivisionInitialize_to_Group(&d->division);
  QmAwbDivisionInitialize_to_Statistics(&d->division);
  QmAwbGroupInitialize(&d->group);
  QmAwbZoneInitialize(&d->zone);
  QmAwbManualGainInitialize(d->manual0, d->manual1);
  QmAwbGainLimitInitialize(&d->gainLimit);
  QmAwbLowBVGainControlInitialize(&d->lowBv);
  AwbModesSetFilterParams(&d->lpfLiveView, &d->lpfMovie);
}

}  // namespace

AWB_API int QmAwbCreate(void* workMemory, uint32_t size, const AwbGain* adjustGain,
                        const AwbStatistics* flashStatistics) {
  if (workMemory == nullptr || size < kAwbWorkMemoryMinSize) return 0;
  gWorkMemory = static_cast<uint8_t*>(workMemory);
  QmAwbExposureInitialize(reinterpret_cast<AwbExposureInfo*>(gWorkMemory + kAwbExposureOffset));
  QmAwbStatusInitialize(reinterpret_cast<AwbStatusInfo*>(gWorkMemory + kAwbStatusOffset));
  QmAwbConfigInitialize(reinterpret_cast<AwbConfig*>(gWorkMemory + kAwbConfigOffset));
  const AwbGain base = gstAwbDesignData.preset.baseGain;
  QmAwbInitialize(&gstAwbDesignData, kAwbDesignDataSize, 0, 0, &base, adjustGain);
  VTX_FlashAWBInitialize(kAwbFlashSide, kAwbFlashSide, flashStatistics, &gstFlashAwbDesignData);
  QmColorTempInitialize(&gstColorTempTable);
  // A new instance has no frame and no pre-flash record until they are handed
  // over: those an earlier instance was given may be gone.
  QmAwbStatsInitialize(nullptr, nullptr);
  VTX_QmAwbSetAeInfo_for_PreFlash(nullptr);
  return 1;
}

AWB_API int QmAwbInitialize(const AwbDesignData* design, uint32_t size, int, int,
                            const AwbGain* baseGain, const AwbGain* adjustGain) {
  AwbModesArmFilters();
  if (size != kAwbDesignDataSize) return 0;
  gDesign = design;
  QmAwbPGainInitialize(design);
  QmAwbPGainSetPresetGain(baseGain, adjustGain);
  AwbGain preset;
  QmAwbPGainGetPresetGain(&preset);
  QmAwbStatusSetWBGain(&preset);
  HandOutSubBlocks(design);
  QmAwbLPFInitialize(&design->lpfLiveView, &preset, kInitialBv);
  QmAwbExposureSetParam(&design->speedLight);
  return 1;
}

AWB_API int QmAwbDestroy(void) { return 1; }

AWB_API int QmAwbSetConfig(const AwbConfig* config) {
  *AwbConfigRecord() = *config;
  return 1;
}

// First build: words 0-8 and 10-12 of the caller's 13-word record; word 9
// (delta BV) is the library's own. Second build: all 11 words of its record,
// delta BV included (replaced at the next automatic run).
AWB_API int QmAwbSetAeInfo(const AwbAeInfo* ae) {
  AwbExposureInfo* e = AwbExposureRecord();
  if (kAwbSecondBuild) {
    memcpy(&e->av, &ae->words[0], kAwbAeInfoWords * sizeof(int32_t));
  } else {
    memcpy(&e->av, &ae->words[0], 9 * sizeof(int32_t));
    memcpy(&e->slFactorLiveView, &ae->words[10], 3 * sizeof(int32_t));
  }
  return 1;
}

AWB_API int QmAwbSetStatistics(const AwbStatistics* statistics) {
  return QmAwbStatsInitialize(statistics, &gDesign->quarterScan);
}

AWB_API int QmAwbSetDebugInfo(int32_t* blockCodes, AwbStatusDebugInfo* statusDebugInfo) {
  return QmAwbStatusSetDebugInfo(blockCodes, statusDebugInfo);
}

AWB_API void QmAwbResetSpeed(void) { AwbModesArmFilters(); }

AWB_API int QmAwbResetAwbHistory(void) { return 1; }

AWB_API int QmAwbGetAwbInfo(void** info, uint32_t* size) {
  *info = gWorkMemory + kAwbExposureOffset;
  *size = kAwbInfoSize;
  return 1;
}

AWB_API int QmAwbVersion(void) { return 0x0300; }

AWB_API int QmAwbGetTuningVersion(void) { return kAwbTuningVersion; }

AWB_API const AwbDesignData* GetQmAwbParameter(void) { return &gstAwbDesignData; }

AWB_API const AwbFlashDesignData* GetQmAwbFlashParameter(void) { return &gstFlashAwbDesignData; }

AWB_API const AwbColorTempTable* GetQmCTParameter(void) { return &gstColorTempTable; }
