// Text report and picture panels of awb-sim.
#include "report.h"

#include <stdio.h>

namespace awbsim {
namespace {

// Presents one run as a line of text and a row of three panels. PrintRun converts the Q16 gains to
// plain factors, and DrawRun calls DrawPanel with successive stages of the pipeline applied to the
// same camera values. All panels share one display scale, so they can be compared directly.
constexpr double kQ16 = 65536.0;
constexpr double kDisplayGrey = 0.2;  // the AE target shown at 20 % linear

// A null result draws the camera values as they are; otherwise ccm chooses between the gain alone
// and gain plus matrix.
void DrawPanel(Image* image, int x0, int y0, const Frame& frame, const FrameResult* r, bool ccm) {
  for (int row = 0; row < kGrid; ++row) {
    for (int col = 0; col < kGrid; ++col) {
      const double* cam = frame.camera[row][col];
      double rgb[3] = {cam[0], cam[1], cam[2]};
      if (r != nullptr && ccm) {
        ApplyPipeline(*r, cam, rgb);
      } else if (r != nullptr) {
        const int32_t g[3] = {r->gain.r, r->gain.g, r->gain.b};
        for (int c = 0; c < 3; ++c) rgb[c] = cam[c] * g[c] / kQ16;
      }
      // A value at the AE target, 256, becomes 0.2; values above 1280 exceed 1.0 and are clipped
      // when painted.
      for (double& v : rgb) v *= kDisplayGrey / kAeTarget;
      FillLinear(image, x0 + col * kBlockPixels, y0 + row * kBlockPixels, kBlockPixels, kBlockPixels,
                 rgb);
    }
  }
}

}  // namespace

void PrintRun(const char* what, const Scene& scene, const SimLight& light, double bv,
              const FrameResult& r, const Score& s) {
  printf("%-5s %-8s %-8s %4d K  BV %4.1f | gain %.4f %.4f %.4f  CT %4d K | true gain %.4f %.4f %.4f"
         " | angular error %.2f deg (grey world %.2f, shades of grey %.2f)"
         " | dE2000 after WB+CCM mean %.2f max %.2f over %d %s\n",
         what, scene.name, light.kind, light.kelvin, bv, r.gain.r / kQ16, r.gain.g / kQ16, r.gain.b / kQ16,
         r.kelvin, s.trueGain[0], s.trueGain[1], s.trueGain[2], s.awbAngle, s.greyWorldAngle,
         s.shadesOfGreyAngle, s.meanDeltaE, s.maxDeltaE, s.surfaces,
         s.surfaces == kChartPatches ? "chart patches" : "surfaces");
}

void DrawRun(Image* image, int row, const Frame& frame, const FrameResult& r) {
  // The pitch includes the gap, matching the height reserved for each row in main.
  const int y = row * (kPanel + kGap);
  DrawPanel(image, 0, y, frame, nullptr, false);
  DrawPanel(image, kPanel + kGap, y, frame, &r, false);
  DrawPanel(image, 2 * (kPanel + kGap), y, frame, &r, true);
}

}  // namespace awbsim
