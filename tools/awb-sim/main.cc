// awb-sim: the camera stack's per-frame loop on modelled scenes, scored against the true light.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "options.h"
#include "report.h"
#include "summary.h"

namespace {

using namespace awbsim;

struct Libraries {
  AwbLibrary awb;
  AccmLibrary accm;
};

struct Run {
  const Scene* scene;
  const SimLight* light;
  double bv;
};

bool Load(const Options& o, Libraries* libs) {
  char error[512];
  if (!OpenAwbLibrary(o.awbPath, &libs->awb, error, sizeof error) ||
      !OpenAccmLibrary(o.accmPath, &libs->accm, error, sizeof error)) {
    fprintf(stderr, "awb-sim: %s\n", error);
    return false;
  }
  if (o.flashRatio > 0.0 && !HasFlashPath(libs->awb)) {
    fprintf(stderr, "awb-sim: %s has no flash path\n", o.awbPath);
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

int32_t Q16(double v) { return static_cast<int32_t>(lround(v * 65536.0)); }

// Frames live in static storage: the libraries keep their addresses.
bool PlainRun(const Libraries& libs, const Options& o, const Run& run, Image* image, int row,
              Summary* summary) {
  static Frame frame;
  const LightMix light = SingleLight(*run.light);
  RenderFrame(*run.scene, light, Q16(run.bv), &frame);
  FrameResult result;
  if (!RunPipeline(libs.awb, libs.accm, frame, o.frames, o.mode, &result)) return false;
  Score score;
  ScoreResult(*run.scene, light, frame, result, &score);
  PrintRun(o.mode == AwbMode::kCapture ? "still" : "live", *run.scene, *run.light, run.bv, result, score);
  AddRun(summary, *run.light, score);
  DrawRun(image, row, frame, result);
  return true;
}

// The flash frame is the pre-flash frame too: both carry the same flash share.
bool FlashRun(const Libraries& libs, const Options& o, const Run& run, Image* image, int row) {
  static Frame ambient, flash;
  const SimLight* flashLight = FindLight("daylight:5500", o.camera);
  const LightMix mix{run.light, 1.0, flashLight, o.flashRatio};
  const double flashBv = run.bv + log2(1.0 + o.flashRatio);
  RenderFrame(*run.scene, SingleLight(*run.light), Q16(run.bv), &ambient);
  RenderFrame(*run.scene, mix, Q16(flashBv), &flash);
  FrameResult result;
  if (!RunFlashCapture(libs.awb, libs.accm, ambient, flash, o.frames, &result)) return false;
  Score score;
  ScoreResult(*run.scene, mix, flash, result, &score);
  PrintRun("flash", *run.scene, *run.light, flashBv, result, score);
  DrawRun(image, row, flash, result);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  Libraries libs;
  const int verdict = ParseOptions(argc, argv, &o);
  if (verdict >= 0) return verdict;
  if (!Load(o, &libs)) return 2;
  const Scene* scenes[8];
  const int sceneCount = SceneList(o.sceneName, scenes, 8);
  if (sceneCount == 0) {
    fprintf(stderr, "awb-sim: unknown scene %s\n", o.sceneName);
    return 2;
  }
  const int perRun = o.flashRatio > 0.0 ? 2 : 1;
  int runs = 0;
  for (int l = 0; l < o.lightCount; ++l) {
    double bvs[kMaxBvs];
    runs += o.bvGiven ? 1 : DefaultBvs(*o.lights[l], bvs);
  }
  // Pictures only when asked for: "all" lights make hundreds of rows.
  Image image = MakeImage(kRowWidth, o.pngPath ? sceneCount * runs * perRun * (kPanel + kGap) : 0);
  int row = 0;
  Summary summary = {};
  for (int s = 0; s < sceneCount; ++s) {
    for (int l = 0; l < o.lightCount; ++l) {
      double bvs[kMaxBvs] = {o.bv};
      const int n = o.bvGiven ? 1 : DefaultBvs(*o.lights[l], bvs);
      for (int b = 0; b < n; ++b) {
        const Run run{scenes[s], o.lights[l], bvs[b]};
        bool ok = PlainRun(libs, o, run, &image, row++, &summary);
        if (ok && perRun == 2) ok = FlashRun(libs, o, run, &image, row++);
        if (!ok) {
          fprintf(stderr, "awb-sim: a library refused its work memory\n");
          return 1;
        }
      }
    }
  }
  PrintSummary(o.camera, summary);
  if (o.pngPath != nullptr && !WritePng(o.pngPath, image)) {
    fprintf(stderr, "awb-sim: cannot write %s\n", o.pngPath);
    return 1;
  }
  return 0;
}
