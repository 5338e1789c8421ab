// Test scenes of the simulator: 16 x 16 block layouts of modelled surfaces.
#ifndef TOOLS_AWB_SIM_SCENES_H
#define TOOLS_AWB_SIM_SCENES_H

namespace awbsim {

constexpr int kGrid = 16;  // blocks per row and rows, as the flash path assumes

// One block: a surface of scene_data.h and the light falling on it (1.0 = full).
struct SceneBlock {
  unsigned char surface;
  float shade;
};

struct Scene {
  const char* name;
  SceneBlock block[kGrid][kGrid];
};

// "chart", "foliage", "portrait", "interior"; nullptr for an unknown name.
const Scene* FindScene(const char* name);
const char* SceneName(int index);  // nullptr past the last
// The chart patch shown by block (row, column), or -1 for the surround.
int ChartPatchAt(int row, int column);

}  // namespace awbsim

#endif
