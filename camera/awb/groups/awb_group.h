// Group gains and the weighted mix of the light-source groups (candidates 0-11).
#ifndef CAMERA_AWB_AWB_GROUP_H
#define CAMERA_AWB_AWB_GROUP_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "q16_types.h"

AWB_API int QmAwbDivisionInitialize_to_Group(const AwbDivisionParam* param);
AWB_API int QmAwbGroupInitialize(const AwbGroupParam* param);
AWB_API int QmAwbGroupResetValidGroupCnt(void);
AWB_API int32_t QmAwbGroupGetValidGroupCnt(void);
AWB_API int QmAwbGroupGetWeightGain(void);
AWB_API int QmAwbGroupGetDefaultGain(AwbGain* out);
AWB_API int32_t QmAwbGroupCalcVariance(void);
AWB_API int32_t QmAwbStatsGetNeutralRatioSum_LimitPointRatio(void);
AWB_API int QmAwbGroupCalcGroupGain(AwbGain* out, int32_t* weight, int32_t group);

#endif
