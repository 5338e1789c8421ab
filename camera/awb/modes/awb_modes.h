// Mode entry points of the camera stack, the automatic run, manual and custom gains, and the
// getters.
#ifndef CAMERA_AWB_AWB_MODES_H
#define CAMERA_AWB_AWB_MODES_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "q16_types.h"

AWB_API int QmAwbMainLiveView(void);
AWB_API int QmAwbMainMovie(void);
AWB_API int QmAwbMainCapture(void);
AWB_API int QmAwbMainManual(void);
AWB_API int QmAwbMainCustom(void);
AWB_API int QmAwbMainOrderColerTemp(void);

AWB_API int QmAwbGetWbGain(AwbGain* out);
AWB_API int QmAwbGetWbGainBeforeLPF(AwbGain* out);
AWB_API int QmAwbGetColorTemp(int32_t* out);
AWB_API int32_t QmAwbGetTotalAverageLum(void);
AWB_API int QmAwbSetCustom(const AwbGain* gain, int32_t slot);
AWB_API int QmAwbGetFoodModeGain(AwbGain* gain, int32_t level);
AWB_API int QmAwbGetOISCaptureGain(const AwbGain* in, AwbGain* out);

AWB_API int QmAwbAutoLiveview(void);
AWB_API int QmAwbAutoCapture(void);
AWB_API int QmAwbFoodModeGainControl(AwbGain* gain, int32_t level);
AWB_API int QmAwbOISCaptureGainControl(const AwbGain* in, AwbGain* out);
AWB_API int QmAwbManualAdjustgainAdjustment(void);

// Filter re-initialise flags, set at creation and by QmAwbResetSpeed.
void AwbModesArmFilters();
// The live-view and movie filter parameters of the design table.
void AwbModesSetFilterParams(const AwbLpfParam* liveView, const AwbLpfParam* movie);

#endif
