// Angular error against the true light and colour error against the surfaces' D65 colours.
#include "evaluation.h"

#include <math.h>

#include "colour_metrics.h"
#include "estimators.h"

namespace awbsim {
namespace {

// Measures how far one pipeline result is from the truth, once for the light and once for the
// surfaces. ScoreResult takes the mix's white as the true light and compares it with the library's
// gain and two reference estimates, then passes on to ScoreColour. Only the reference estimates
// read the frame's exposed and clipped blocks. The colour error is worked out from unexposed
// surface values under the light, so shading and clipping don't enter it directly.
constexpr double kQ16 = 65536.0;
constexpr int kNeutralFirst = 18, kNeutralLast = 23;

double Luminance(const double rgb[3]) { return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]; }

// The surfaces a scene is scored on: the chart patches for the chart,
// otherwise every distinct surface it shows.
int ScoredSurfaces(const Scene& scene, int out[kSurfaceCount]) {
  // Compares addresses, so the scene must be the catalogue's own entry; a copy of the chart would
  // be scored by its distinct surfaces instead.
  if (FindScene("chart") == &scene) {
    for (int i = 0; i < kChartPatches; ++i) out[i] = i;
    return kChartPatches;
  }
  bool seen[kSurfaceCount] = {};
  int n = 0;
  for (const auto& row : scene.block) {
    for (const SceneBlock& b : row) {
      if (!seen[b.surface]) out[n++] = b.surface;
      seen[b.surface] = true;
    }
  }
  return n;
}

// Exposure match: the pipeline's neutral patches get the luminance of the true ones.
double ExposureMatch(const LightMix& light, const FrameResult& r) {
  double want = 0.0, got = 0.0;
  for (int i = kNeutralFirst; i <= kNeutralLast; ++i) {
    double rgb[3], cam[3];
    MixRgb(light, i, cam);
    ApplyPipeline(r, cam, rgb);
    got += Luminance(rgb);
    double truth[3] = {kSurfaceTruth[i].rgb[0], kSurfaceTruth[i].rgb[1], kSurfaceTruth[i].rgb[2]};
    want += Luminance(truth);
  }
  // With no positive luminance from the pipeline there is nothing to match, and colours stay
  // unscaled.
  return got > 0.0 ? want / got : 1.0;
}

// Scaling the camera values by k equals scaling the output, since the gain and matrix are both
// linear. This keeps a mere brightness offset out of the colour error.
void ScoreColour(const Scene& scene, const LightMix& light, const FrameResult& r, Score* s) {
  int list[kSurfaceCount];
  s->surfaces = ScoredSurfaces(scene, list);
  const double k = ExposureMatch(light, r);
  s->meanDeltaE = s->maxDeltaE = 0.0;
  for (int i = 0; i < s->surfaces; ++i) {
    const int id = list[i];
    double cam[3], rgb[3], lab[3], truth[3];
    MixRgb(light, id, cam);
    for (double& v : cam) v *= k;
    ApplyPipeline(r, cam, rgb);
    LabFromLinearSrgb(rgb, lab);
    for (int c = 0; c < 3; ++c) truth[c] = kSurfaceTruth[id].lab[c];
    const double de = DeltaE2000(lab, truth);
    s->meanDeltaE += de / s->surfaces;
    s->maxDeltaE = fmax(s->maxDeltaE, de);
  }
}

}  // namespace

void ApplyPipeline(const FrameResult& r, const double camera[3], double out[3]) {
  const double balanced[3] = {camera[0] * r.gain.r / kQ16, camera[1] * r.gain.g / kQ16,
                              camera[2] * r.gain.b / kQ16};
  for (int row = 0; row < 3; ++row) {
    out[row] = 0.0;
    for (int c = 0; c < 3; ++c) out[row] += r.ccm[3 * row + c] / kQ16 * balanced[c];
  }
}

void ScoreResult(const Scene& scene, const LightMix& light, const Frame& frame,
                 const FrameResult& result, Score* score) {
  double illuminant[3];
  MixRgb(light, kWhiteSurface, illuminant);
  // A white of (0.5, 1.0, 0.8) gives gains of 2.0, 1.0 and 1.25, with green as the reference.
  for (int c = 0; c < 3; ++c) score->trueGain[c] = illuminant[1] / illuminant[c];
  const int32_t g[3] = {result.gain.r, result.gain.g, result.gain.b};
  double estimate[3];
  // The gain's reciprocal is the light it assumes: 131072 is 2.0 in Q16 and gives 0.5.
  for (int c = 0; c < 3; ++c) estimate[c] = g[c] > 0 ? kQ16 / g[c] : 0.0;
  score->awbAngle = AngularErrorDegrees(estimate, illuminant);
  double grey[3], shades[3];
  MinkowskiIlluminant(frame.blocks, kGrid * kGrid, 1.0, grey);
  MinkowskiIlluminant(frame.blocks, kGrid * kGrid, kShadesOfGreyNorm, shades);
  score->greyWorldAngle = AngularErrorDegrees(grey, illuminant);
  score->shadesOfGreyAngle = AngularErrorDegrees(shades, illuminant);
  ScoreColour(scene, light, result, score);
}

}  // namespace awbsim
