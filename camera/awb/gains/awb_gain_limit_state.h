// The gain-limit module's kept parameters and its pentagons scaled to this unit's adjust ratios.
#ifndef CAMERA_AWB_AWB_GAIN_LIMIT_STATE_H
#define CAMERA_AWB_AWB_GAIN_LIMIT_STATE_H

#include "awb_design_data.h"

constexpr int kAwbPentagonPoints = 5;

struct AwbGainLimitState {
  const AwbGainLimitParam* param;
  AwbPoint pentagonP[kAwbPentagonPoints];  // coefficient 0
  AwbPoint pentagonQ[kAwbPentagonPoints];  // coefficient 1.0
};

const AwbGainLimitState& AwbGainLimit();

#endif
