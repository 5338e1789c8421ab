// Command line of awb-sim.
#ifndef TOOLS_AWB_SIM_OPTIONS_H
#define TOOLS_AWB_SIM_OPTIONS_H

#include "pipeline.h"
#include "scene_data.h"

namespace awbsim {

constexpr int kMaxRuns = kLightCount + 16;  // "all" and a few more
constexpr int kMaxBvs = 2;

struct Options {
  const char* awbPath;
  const char* accmPath;
  const char* pngPath;            // nullptr: no picture
  char camera;                    // 'a' or 'b': whose sensor renders the scenes
  const char* lightSpecs[kMaxRuns];
  const SimLight* lights[kMaxRuns];
  int lightCount;
  const char* sceneName;          // a scene or "all"
  int frames;
  bool bvGiven;
  double bv;
  AwbMode mode;
  double flashRatio;              // flash over ambient illuminance; 0: no flash capture
};

// -1 for a command line to run; else the exit status, after the usage on
// stdout (--help) or a message and the usage on stderr (a bad line).
int ParseOptions(int argc, char** argv, Options* o);
// The light named "KIND:KELVIN" (nearest tabulated temperature) or "F1" ... "F12",
// as camera 'a' or 'b' sees it.
const SimLight* FindLight(const char* spec, char camera);
// The brightnesses a scene under this light typically has (lamps: a bright and a
// dim room); returns how many were written to bv[kMaxBvs].
int DefaultBvs(const SimLight& light, double bv[kMaxBvs]);

}  // namespace awbsim

#endif
