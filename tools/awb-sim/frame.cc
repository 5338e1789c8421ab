// Rendering the block statistics and the AE record of one frame.
#include "frame.h"

#include <math.h>
#include <string.h>

namespace awbsim {
namespace {

// Turns a scene and a light into the records that the libraries read. RenderFrame finds the
// exposure from the mean green, fills the camera values and their Q16 blocks, then the statistics
// header and the AE record. The statistics refer to the blocks inside the same Frame, so a filled
// Frame has to stay in place while they are in use.
constexpr int32_t kAv = 0x20000;  // f/2
constexpr int32_t kSv = 0x50000;  // ISO 100

int32_t ToBlockValue(double v) { return static_cast<int32_t>(lround(v * 65536.0)); }

// For a BV of 5.0 (0x50000), Tv is 5 + 5 - 2 = 8, stored as 0x80000. Words not set here stay zero.
void FillAe(int32_t bv, Frame* frame) {
  memset(&frame->ae, 0, sizeof frame->ae);
  frame->ae.words[0] = kAv;
  frame->ae.words[1] = bv + kSv - kAv;  // APEX: Tv = Bv + Sv - Av
  frame->ae.words[2] = kSv;
  frame->ae.words[3] = bv;
  frame->ae.words[8] = static_cast<int32_t>(kAeTarget);
}

// Mean G of the exposed blocks once clipped at the sensor's top.
double ClippedMeanGreen(const Scene& scene, const LightMix& light, double exposure) {
  double sum = 0.0;
  for (const auto& row : scene.block) {
    for (const SceneBlock& b : row) {
      double rgb[3];
      MixRgb(light, b.surface, rgb);
      sum += fmin(rgb[1] * b.shade * exposure, kSensorMax);
    }
  }
  return sum / (kGrid * kGrid);
}

}  // namespace

LightMix SingleLight(const SimLight& light) { return LightMix{&light, 1.0, nullptr, 0.0}; }

void MixRgb(const LightMix& mix, int surface, double out[3]) {
  for (int c = 0; c < 3; ++c) {
    out[c] = mix.ambient->rgb[surface][c] * mix.ambientWeight;
    if (mix.flash != nullptr) out[c] += mix.flash->rgb[surface][c] * mix.flashWeight;
  }
}

void RenderFrame(const Scene& scene, const LightMix& light, int32_t bvQ16, Frame* frame) {
  // The camera stack's AE meters the clipped statistics: raise the exposure until
  // their mean meets the target (clipped blocks no longer add, so a few steps do).
  frame->exposure = kAeTarget / ClippedMeanGreen(scene, light, 1.0);  // nothing clips at 1.0
  for (int step = 0; step < 8; ++step) {
    frame->exposure *= kAeTarget / ClippedMeanGreen(scene, light, frame->exposure);
  }
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const SceneBlock& b = scene.block[r][c];
      AwbBlockStat& s = frame->blocks[r * kGrid + c];
      double* v = frame->camera[r][c];
      MixRgb(light, b.surface, v);
      for (int ch = 0; ch < 3; ++ch) v[ch] = fmin(v[ch] * b.shade * frame->exposure, kSensorMax);
      s = {ToBlockValue(v[0]), ToBlockValue(v[1]), ToBlockValue(v[2]), 0};
    }
  }
  memset(&frame->statistics, 0, sizeof frame->statistics);
  frame->statistics.width = kGrid;
  frame->statistics.height = kGrid;
  frame->statistics.lastColumn = kGrid - 1;
  frame->statistics.lastRow = kGrid - 1;
  frame->statistics.blocks = AwbAddressOf(frame->blocks);
  FillAe(bvQ16, frame);
}

int32_t AeWord(const Frame& frame, int word) { return frame.ae.words[word]; }

}  // namespace awbsim
