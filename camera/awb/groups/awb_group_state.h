// State of the group module: its tuning blocks, the valid group count and the default gain.
#ifndef CAMERA_AWB_AWB_GROUP_STATE_H
#define CAMERA_AWB_AWB_GROUP_STATE_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_group_inputs.h"
#include "q16_types.h"

struct AwbGroupState {
  const AwbDivisionParam* division;
  const AwbGroupParam* group;
  int32_t validCount;
  AwbGain defaultGain;  // G stays 1.0
};

AwbGroupState& AwbGroupModule();

// Capacity of every breakpoint table in the group tuning block.
constexpr int kAwbGroupTableCapacity = 5;

// Fixed lookup of v in one of the group block's tables, its count kept within capacity.
int32_t AwbGroupLookup(int32_t v, const AwbTable<kAwbGroupTableCapacity>& t);

// One group's weighted gain and weight, with the inputs all groups share
// already at hand (the mix gathers them once for every group).
int AwbGroupGain(AwbGain* out, int32_t* weight, int32_t group, const AwbGroupInputs& in);

// The limit, low-temperature and preset-pull treatment of one group's gain.
void AwbGroupLimit(AwbGain* gain, int32_t group, int32_t share, const AwbGroupInputs& in);

#endif
