// Scoring one pipeline result: angular errors of the white balance and the
// CIEDE2000 error of the surfaces after the whole pipeline.
#ifndef TOOLS_AWB_SIM_EVALUATION_H
#define TOOLS_AWB_SIM_EVALUATION_H

#include "frame.h"
#include "pipeline.h"

namespace awbsim {

struct Score {
  double trueGain[3];   // the gain that makes the light's white neutral
  double awbAngle;      // degrees, library gain against the true light
  double greyWorldAngle;
  double shadesOfGreyAngle;
  double meanDeltaE;    // over the surfaces scored, after WB and CCM
  double maxDeltaE;
  int surfaces;         // how many: the 24 chart patches, or the scene's distinct surfaces
};

// Display-linear sRGB of camera RGB after the gain and the matrix.
void ApplyPipeline(const FrameResult& r, const double camera[3], double out[3]);

void ScoreResult(const Scene& scene, const LightMix& light, const Frame& frame,
                 const FrameResult& result, Score* score);

}  // namespace awbsim

#endif
