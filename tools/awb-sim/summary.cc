// Mean errors over many runs of awb-sim.
#include "summary.h"

#include <stdio.h>
#include <string.h>

namespace awbsim {
namespace {

const char* const kFamilyNames[kFamilyCount] = {"planck", "daylight", "fluorescent"};

void Add(FamilyTotals* t, const Score& s) {
  t->runs += 1;
  t->awbAngle += s.awbAngle;
  t->greyWorldAngle += s.greyWorldAngle;
  t->shadesOfGreyAngle += s.shadesOfGreyAngle;
  t->meanDeltaE += s.meanDeltaE;
}

double Mean(double sum, int runs) { return runs > 0 ? sum / runs : 0.0; }

}  // namespace

LightFamily FamilyOf(const SimLight& light) {
  if (strcmp(light.kind, "planck") == 0) return kFamilyPlanck;
  if (strcmp(light.kind, "daylight") == 0) return kFamilyDaylight;
  return kFamilyFluorescent;
}

void AddRun(Summary* summary, const SimLight& light, const Score& score) {
  Add(&summary->all, score);
  Add(&summary->family[FamilyOf(light)], score);
}

void PrintSummary(char build, const Summary& summary) {
  const FamilyTotals& a = summary.all;
  printf("summary build %c: %d runs | angular error mean %.2f deg (grey world %.2f, shades of grey %.2f)"
         " | dE2000 after WB+CCM mean %.2f |",
         build, a.runs, Mean(a.awbAngle, a.runs), Mean(a.greyWorldAngle, a.runs),
         Mean(a.shadesOfGreyAngle, a.runs), Mean(a.meanDeltaE, a.runs));
  for (int f = 0; f < kFamilyCount; ++f) {
    const FamilyTotals& t = summary.family[f];
    if (t.runs == 0) continue;
    printf(" %s %.2f deg over %d (grey world %.2f)", kFamilyNames[f], Mean(t.awbAngle, t.runs), t.runs,
           Mean(t.greyWorldAngle, t.runs));
  }
  printf("\n");
}

}  // namespace awbsim
