// Exported fixed-point, lookup, angle and small utility helpers of the white-balance library.
#ifndef CAMERA_AWB_AWB_FIXED_POINT_H
#define CAMERA_AWB_AWB_FIXED_POINT_H

#include <stdint.h>

#include "awb_export.h"
#include "q16_types.h"

AWB_API int32_t QmAwbFixMul(int32_t a, int32_t b);
AWB_API int32_t QmAwbFixDiv(int32_t a, int32_t b);
AWB_API uint32_t QmAwbISqrt(uint32_t u);
AWB_API int QmAwbNormalizeGain(AwbGain* gain);
AWB_API int QmAwbUtilRgbClear(AwbGain* gain);
AWB_API void* QmAwbUtilMemSet(void* dst, int byte, uint32_t length);
AWB_API int32_t QmAwbGetMiddlePointArray(int32_t v, const AwbPoint* points, int32_t n);
AWB_API int32_t QmAwbGetMiddlePointArrayFix(int32_t v, const AwbPoint* points, int32_t n);
AWB_API int32_t QmAwbGetXYtoDegree(int32_t x, int32_t y);

#endif
