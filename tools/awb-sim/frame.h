// One simulated frame: the scene seen by the sensor under a light, its block statistics and AE record.
#ifndef TOOLS_AWB_SIM_FRAME_H
#define TOOLS_AWB_SIM_FRAME_H

#include "awb_records.h"
#include "awb_statistics.h"
#include "scene_data.h"
#include "scenes.h"

namespace awbsim {

constexpr double kSensorMax = 1023.0;  // 10-bit block values, clipped there
constexpr uint32_t kAeTarget = 256;    // mean G the exposure aims at

// The light falling on a scene: one source, or ambient light plus a flash, each
// weighted by its illuminance relative to the other (white's G under each is 1.0).
struct LightMix {
  const SimLight* ambient;
  double ambientWeight;
  const SimLight* flash;  // nullptr without flash
  double flashWeight;
};

LightMix SingleLight(const SimLight& light);
// Camera RGB of a surface under the mix.
void MixRgb(const LightMix& mix, int surface, double out[3]);

struct Frame {
  double camera[kGrid][kGrid][3];  // exposed, clipped camera RGB per block
  AwbBlockStat blocks[kGrid * kGrid];
  AwbStatistics statistics;
  AwbAeInfo ae;
  double exposure;  // factor from the light's relative RGB to sensor units
};

// Exposes the scene so that its mean G meets the AE target (the delta BV the
// library measures is then 0) and fills the records the camera stack passes.
void RenderFrame(const Scene& scene, const LightMix& light, int32_t bvQ16, Frame* frame);

// AE record words the colour-matrix library takes too.
int32_t AeWord(const Frame& frame, int word);

}  // namespace awbsim

#endif
