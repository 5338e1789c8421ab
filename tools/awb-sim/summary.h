// Mean errors over many runs of awb-sim: all runs and each light family.
#ifndef TOOLS_AWB_SIM_SUMMARY_H
#define TOOLS_AWB_SIM_SUMMARY_H

#include "evaluation.h"
#include "scene_data.h"

namespace awbsim {

enum LightFamily { kFamilyPlanck, kFamilyDaylight, kFamilyFluorescent, kFamilyCount };

struct FamilyTotals {
  int runs;
  double awbAngle, greyWorldAngle, shadesOfGreyAngle, meanDeltaE;
};

struct Summary {
  FamilyTotals all;
  FamilyTotals family[kFamilyCount];
};

LightFamily FamilyOf(const SimLight& light);
void AddRun(Summary* summary, const SimLight& light, const Score& score);
// One line: "summary build B: ..." with the means over all runs and per family.
void PrintSummary(char build, const Summary& summary);

}  // namespace awbsim

#endif
