// Hue zones: the achromatic box of the frame and each block's angle and zone.
#ifndef CAMERA_AWB_AWB_ZONE_H
#define CAMERA_AWB_AWB_ZONE_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_stats.h"

constexpr int32_t kAwbAchromaticZone = 9;

AWB_API int QmAwbZoneInitialize(const AwbZoneParam* param);
AWB_API int QmAwbZoneSetBlackCarbonThreshold(void);
AWB_API int QmAwbZoneCalc(const AwbColor* color);
AWB_API int32_t QmAwbZoneGetDegree(void);
AWB_API int32_t QmAwbZoneGetNumber(void);
AWB_API int32_t QmAwbZoneGetMinDegree(int32_t zone);
AWB_API int32_t QmAwbZoneGetMaxDegree(int32_t zone);

#endif
