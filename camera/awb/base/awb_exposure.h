// Accessors of the exposure record, the speed-light ratio and the smoothed-BV exposure update.
#ifndef CAMERA_AWB_AWB_EXPOSURE_H
#define CAMERA_AWB_AWB_EXPOSURE_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_records.h"

AWB_API int QmAwbExposureInitialize(AwbExposureInfo* exposure);
AWB_API int QmAwbExposureSetParam(const AwbSpeedLightParam* param);
AWB_API int32_t QmAwbExposureGetAV(void);
AWB_API int32_t QmAwbExposureGetTV(void);
AWB_API int32_t QmAwbExposureGetSV(void);
AWB_API int32_t QmAwbExposureGetBV(void);
AWB_API int32_t QmAwbExposureSetBV(int32_t bv);
AWB_API int32_t QmAwbExposureGetSpeedLight(void);
AWB_API int32_t QmAwbExposureGetSpeedLightNumber(void);
AWB_API int32_t QmAwbExposureGetWindowType(void);
AWB_API uint32_t QmAwbExposureGetAeTargert(void);
AWB_API int32_t QmAwbExposureSetDeltaBV(int32_t deltaBv);
AWB_API int32_t QmAwbExposureGetDeltaBV(void);
AWB_API int32_t QmAwbExposureGetOffsetBV(void);
AWB_API int32_t QmAwbExposureSetLiveViewBV(int32_t bv);
AWB_API int32_t QmAwbExposureSetLiveViewDeltaBV(int32_t deltaBv);
AWB_API int32_t QmAwbExposureGetSLRatio(void);
AWB_API int32_t QmAwbExposureGetSpeedLightRatio(void);

// The kept record and speed-light tables, for the library's own steps.
AwbExposureInfo* AwbExposureRecord();
const AwbSpeedLightParam* AwbExposureSpeedLightParam();

#endif
