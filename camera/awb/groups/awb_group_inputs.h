// The values every group gain of one mix shares, gathered once before the groups are evaluated.
#ifndef CAMERA_AWB_AWB_GROUP_INPUTS_H
#define CAMERA_AWB_AWB_GROUP_INPUTS_H

#include <stdint.h>

#include "q16_types.h"

// Nothing the group gains write changes these, so one gathering serves the whole mix.
struct AwbGroupInputs {
  int32_t reciprocalCount;   // Q16 reciprocal of all block counts
  int32_t offsetBv;
  int32_t greenLimit;        // limit point ratio of the green correction
  int32_t greenCountFactor;  // and its factor by group 7's block count
  AwbGain preset;            // the pull target of groups 7, 8 and 10
};

AwbGroupInputs AwbGroupInputsNow();

#endif
