// The debug record an automatic run fills while debug output is set.
#ifndef CAMERA_AWB_AWB_DEBUG_INFO_H
#define CAMERA_AWB_AWB_DEBUG_INFO_H

#include <stdint.h>

#include "q16_types.h"

struct AwbStatusDebugInfo {
  AwbGain candidate[17];
  int32_t neutralRatioSum12[2];
  int32_t skyCount[2];
  int32_t greenCorrection[2];
  int32_t neutralGreenCount[2];
};

static_assert(sizeof(AwbStatusDebugInfo) == 59 * 4, "59 words");

#endif
