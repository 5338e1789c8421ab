// Two-stage temporal smoothing of the live-view and movie gain and BV.
#ifndef CAMERA_AWB_AWB_LPF_H
#define CAMERA_AWB_AWB_LPF_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"

AWB_API int QmAwbLPFInitialize(const AwbLpfParam* param, const AwbGain* gain, int32_t bv);
AWB_API int QmAwbLPFInitializeGain(const AwbLpfParam* param, const AwbGain* gain);
AWB_API int QmAwbLPFInitializeBv(const AwbLpfParam* param, int32_t bv);
AWB_API int QmAwbLPFCalculate(AwbGain* gain);
AWB_API int QmAwbLPFCalculateBV(int32_t* bv);

#endif
