// The adjust ratios aR = adjust R / adjust G and aB = adjust B / adjust G (Q16), which many
// steps scale by; kept beside the adjust gain, since every frame asks for them.
#ifndef CAMERA_AWB_AWB_ADJUST_RATIO_H
#define CAMERA_AWB_AWB_ADJUST_RATIO_H

#include <stdint.h>

#include "q16_types.h"

int32_t AwbAdjustRatioR();
int32_t AwbAdjustRatioB();
// The ratios of the adjust gain the preset gain now uses.
void AwbAdjustRatiosSet(const AwbGain& adjust);

#endif
