// Flash white balance: gain and colour matrix of a still lit by ambient light and flash.
#ifndef CAMERA_AWB_AWB_FLASH_H
#define CAMERA_AWB_AWB_FLASH_H

#include <stdint.h>

#include "awb_build.h"
#include "awb_export.h"
#include "awb_records.h"
#include "awb_statistics.h"
#include "awb_tables.h"
#include "q16_types.h"

// Inputs from the camera stack.
AWB_API int VTX_FlashAWBInitialize(int32_t width, int32_t height, const AwbStatistics* statistics,
                                   const AwbFlashDesignData* design);
AWB_API int VTX_QmAwbSetAeInfo_for_NoFlash(const AwbAeInfo* ae);
AWB_API int VTX_QmAwbSetAeInfo_for_PreFlash(const AwbAeInfo* ae);
AWB_API int VTX_QmAwbSetBlockUnit_NoFlash(const AwbBlockStat* blocks);
AWB_API int VTX_QmAwbSetBlockUnit_PreFlash(const AwbBlockStat* blocks);
AWB_API int VTX_QmAwbSetAwbGain_NoFlash(const AwbGain* gain);
AWB_API int VTX_QmAwbSetCCM_NoFlash(const int32_t* matrix);

// Results.
AWB_API int VTX_Get_Flash_AWB_Gain(AwbGain* out);
AWB_API int VTX_Get_Flash_CCM(int32_t* out);

// Steps of the flash computation.
AWB_API int32_t VTX_QmAwbFixInv(int32_t b);
AWB_API int32_t VTX_Fix_Power2(int32_t x);
AWB_API int VTX_GetWeightForAWBGainCalculation(int32_t* ambientWeight, int32_t* flashWeight);
AWB_API int VTX_CalculateAWBGainWithWeight(int32_t ambientWeight, int32_t flashWeight,
                                           const AwbGain* in, AwbGain* out);
AWB_API int VTX_CalculateFlashCCMWithWeight(int32_t ambientWeight, int32_t flashWeight);
AWB_API int SetAssignedGrpCategory(void);
AWB_API int32_t GetPatternRatio(void);
AWB_API int32_t GetGainRatio(int32_t diff, int32_t strength);
AWB_API int32_t GetSensitivityRatio(int32_t diff);
AWB_API int32_t GetSensitivityofstat(void);

#if !QMAWB_SECOND_BUILD
// The colour-matrix library's 3 x 3 product and weighted sum, as this library carries them.
AWB_API int QmAccmFlashFixMul3x3(int32_t* out, const int32_t* a, const int32_t* b);
AWB_API int QmAccmFlashAddWeited3x3(int32_t* out, const int32_t* a, const int32_t* b, int32_t wa,
                                    int32_t wb);
#endif

// Helpers the library itself does not call.
AWB_API int VTX_NoFlash_Bv_Compensation(void);
AWB_API int32_t GetGrpCount(void);
AWB_API int GetCenterWBforTrk(void);
AWB_API int GetWBGrayTrk(int32_t r, int32_t g, int32_t b, AwbGain* out);
AWB_API int VTX_GetDiffBlockUnitAndAverageNormalization(void);

#endif
