// Manual white balance: the two manual tables and the four custom gain slots.
#ifndef CAMERA_AWB_AWB_MANUAL_H
#define CAMERA_AWB_AWB_MANUAL_H

#include <stdint.h>

#include "awb_export.h"
#include "q16_types.h"

constexpr int kAwbCustomSlots = 4;

AWB_API int QmAwbManualGainInitialize(const AwbGain* table0, const AwbGain* table1);
AWB_API int QmAwbSetCustomGain(const AwbGain* gain, int32_t slot);
AWB_API int QmAwbGetManualGain(AwbGain* out, int32_t type, int32_t lightNumber);
AWB_API int QmAwbManualWB(void);

#endif
