// awb-sim: the camera stack's per-frame loop on modelled scenes, scored against the true light.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "options.h"
#include "report.h"

namespace {

using namespace awbsim;

struct Libraries {
  AwbLibrary awb;
  AccmLibrary accm;
};

bool Load(const Options& o, Libraries* libs) {
  char error[512];
  if (!OpenAwbLibrary(o.awbPath, &libs->awb, error, sizeof error) ||
      !OpenAccmLibrary(o.accmPath, &libs->accm, error, sizeof error)) {
    fprintf(stderr, "awb-sim: %s\n", error);
    return false;
  }
  return true;
}

int SceneList(const char* name, const Scene* out[], int capacity) {
  int n = 0;
  for (int i = 0; SceneName(i) != nullptr && n < capacity; ++i) {
    if (strcmp(name, "all") == 0 || strcmp(name, SceneName(i)) == 0) out[n++] = FindScene(SceneName(i));
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  Libraries libs;
  if (!ParseOptions(argc, argv, &o) || !Load(o, &libs)) return 2;
  const Scene* scenes[8];
  const int sceneCount = SceneList(o.sceneName, scenes, 8);
  if (sceneCount == 0) {
    fprintf(stderr, "awb-sim: unknown scene %s\n", o.sceneName);
    return 2;
  }
  Image image = MakeImage(kRowWidth, sceneCount * o.lightCount * (kPanel + kGap));
  static Frame frame;
  int row = 0;
  for (int s = 0; s < sceneCount; ++s) {
    for (int l = 0; l < o.lightCount; ++l, ++row) {
      const double bv = o.bvGiven ? o.bv : DefaultBv(*o.lights[l]);
      RenderFrame(*scenes[s], *o.lights[l], static_cast<int32_t>(lround(bv * 65536.0)), &frame);
      FrameResult result;
      if (!RunPipeline(libs.awb, libs.accm, frame, o.frames, o.mode, &result)) {
        fprintf(stderr, "awb-sim: a library refused its work memory\n");
        return 1;
      }
      Score score;
      ScoreResult(*scenes[s], *o.lights[l], frame, result, &score);
      PrintRun(*scenes[s], *o.lights[l], bv, result, score);
      DrawRun(&image, row, frame, result);
    }
  }
  if (o.pngPath != nullptr && !WritePng(o.pngPath, image)) {
    fprintf(stderr, "awb-sim: cannot write %s\n", o.pngPath);
    return 1;
  }
  return 0;
}
