// Accessors and accumulators of the status record (gains, candidates, per-group sums, debug
// addresses).
#ifndef CAMERA_AWB_AWB_STATUS_H
#define CAMERA_AWB_AWB_STATUS_H

#include <stdint.h>

#include "awb_debug_info.h"
#include "awb_export.h"
#include "awb_records.h"

AWB_API int QmAwbStatusInitialize(AwbStatusInfo* status);
AWB_API int QmAwbStatusGroupClear(void);
AWB_API int QmAwbStatusCandidateInitialize(void);
AWB_API int QmAwbStatusSetWBGain(const AwbGain* gain);
AWB_API int QmAwbStatusGetWBGain(AwbGain* out);
AWB_API int QmAwbStatusSetLiveViewWBGain(const AwbGain* gain);
AWB_API int QmAwbStatusGetLiveViewWBGain(AwbGain* out);
AWB_API int QmAwbStatusSetLiveViewWBGainBeforeLPF(const AwbGain* gain);
AWB_API int QmAwbStatusGetLiveViewWBGainBeforeLPF(AwbGain* out);
AWB_API int QmAwbStatusSetAdjustGain(const AwbGain* gain);
AWB_API int QmAwbStatusSetColorTemp(const int32_t* kelvin);
AWB_API int QmAwbStatusGetColorTemp(int32_t* kelvin);
AWB_API int QmAwbStatusSetTotalAverageLum(int32_t lum);
AWB_API int32_t QmAwbStatusGetTotalAverageLum(void);
AWB_API int QmAwbStatusSetCandidate(const AwbGain* gain, int32_t index);
AWB_API int QmAwbStatusGetCandidate(AwbGain* out, int32_t index);
AWB_API int QmAwbStatusRGBSumAddition(int32_t group, const int32_t* rgb, int32_t ratio);
AWB_API int QmAwbStatusNeutralGreenRatioSumAddition(int32_t group, int32_t ratio);
AWB_API int QmAwbStatusGetGroupSum(int32_t* out, int32_t group);
AWB_API int QmAwbStatusSetGroupCount(int32_t value, int32_t group);
AWB_API int32_t QmAwbStatusGetGroupCount(int32_t group);
AWB_API int32_t QmAwbStatusGetGroupCount_Sky(int32_t group);
AWB_API int32_t QmAwbStatusGetGroupCount_NGreen(int32_t group);
AWB_API int QmAwbStatusSetGroupRatio(int32_t weight, int32_t group);
AWB_API int32_t QmAwbStatusGetGroupRatio(int32_t group);
AWB_API int QmAwbStatusSetBVRatio(int32_t weight, int32_t index);
AWB_API int32_t QmAwbStatusGetBVRatio(int32_t index);
AWB_API int QmAwbStatusAddBlackCarbonCount(void);
AWB_API int32_t QmAwbStatusGetBlackCarbonCount(void);
AWB_API int QmAwbStatusSetDaylightMixRatio(int32_t ratio);
AWB_API int QmAwbStatusSetNeutralRatioSum(int32_t group, int32_t value);
AWB_API int32_t QmAwbStatusGetNeutralRatioSum(int32_t group);
AWB_API int32_t QmAwbStatusGetReciprocalBlockCount(void);
AWB_API int32_t* QmAwbStatusGetBlockGroupCategory(void);
AWB_API AwbStatusDebugInfo* QmAwbStatusGetStatusInfo(void);
AWB_API int QmAwbStatusSetDebugInfo(int32_t* blockCodes, AwbStatusDebugInfo* statusDebugInfo);
AWB_API int QmAwbStatusGetDebugInfoFlag(void);
AWB_API int QmAwbStatusSetCapture(int32_t mode);
AWB_API int32_t QmAwbStatusGetAwbCapture(void);

// The kept record, for the library's own readers.
AwbStatusInfo* AwbStatusRecord();
// One divided block: its colour into groups g1 and g2 with their ratios, and
// the frame's two BV weights into their ratio sums.
void AwbStatusAssignBlock(const int32_t* rgb, int32_t g1, int32_t ratio1, int32_t g2,
                          int32_t ratio2);

#endif
