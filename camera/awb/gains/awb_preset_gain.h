// Preset gain (the reference light's gain times the unit's adjust gain) and the adjust ratios.
#ifndef CAMERA_AWB_AWB_PRESET_GAIN_H
#define CAMERA_AWB_AWB_PRESET_GAIN_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"

AWB_API int QmAwbPGainInitialize(const AwbDesignData* design);
AWB_API int QmAwbPGainSetPresetGain(const AwbGain* base, const AwbGain* adjust);
AWB_API int QmAwbPGainGetPresetGain(AwbGain* out);
AWB_API int QmAwbPGainGetAdjustGain(AwbGain* out);
AWB_API int QmAwbSetPresetGain(const AwbGain* base, const AwbGain* adjust);
AWB_API int QmAwbGetPresetGain(AwbGain* out);

#endif
