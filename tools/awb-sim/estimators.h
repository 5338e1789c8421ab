// Reference illuminant estimates on the same blocks: grey world and shades of grey.
#ifndef TOOLS_AWB_SIM_ESTIMATORS_H
#define TOOLS_AWB_SIM_ESTIMATORS_H

#include "awb_statistics.h"

namespace awbsim {

// Minkowski mean of the blocks' integer R, G, B: p = 1 is grey world,
// p = 6 the usual shades of grey. Blocks with a zero channel count as zero.
void MinkowskiIlluminant(const AwbBlockStat* blocks, int count, double p, double out[3]);

constexpr double kShadesOfGreyNorm = 6.0;

}  // namespace awbsim

#endif
