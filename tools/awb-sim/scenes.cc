// Scene layouts: the ColorChecker on a grey wall and three natural scenes made
// of measured surfaces (CIE test samples and chart patches) with soft shading.
#include "scenes.h"

#include <string.h>

#include "scene_data.h"

namespace awbsim {
namespace {

// Surface indices in scene_data.h: chart patches 0-23 (row-major, A01 = 0),
// CIE test colour samples TCS01-TCS14 from 24 on.
constexpr int kTcs = 24;
constexpr int kDarkSkin = 0, kBlueSky = 2, kFoliage = 3, kYellowGreen = 10;
constexpr int kGreen = 13, kNeutral8 = 19, kNeutral65 = 20, kNeutral5 = 21, kBlack = 23;
constexpr int kChartTop = 4, kChartLeft = 2;  // 6 x 4 patches of 2 x 2 blocks

float Shade(int row, int column, float top, float bottom) {
  const float t = static_cast<float>(row) / (kGrid - 1);
  const float vignette = 1.0f - 0.15f * ((column - 7.5f) * (column - 7.5f)) / 64.0f;
  return (top + (bottom - top) * t) * vignette;
}

Scene MakeChart() {
  Scene s{"chart", {}};
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const int patch = ChartPatchAt(r, c);
      s.block[r][c] = {static_cast<unsigned char>(patch >= 0 ? patch : kNeutral5), 1.0f};
    }
  }
  return s;
}

Scene MakeFoliage() {
  Scene s{"foliage", {}};
  const int greens[4] = {kFoliage, kTcs + 13, kGreen, kYellowGreen};  // TCS14 leaf green
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const int horizon = 5 + (c % 5 == 0);
      const int surface = r < horizon ? kBlueSky : greens[(r * 7 + c * 3) % 4];
      s.block[r][c] = {static_cast<unsigned char>(surface), r < horizon ? 1.3f : Shade(r, c, 0.9f, 0.5f)};
    }
  }
  return s;
}

Scene MakePortrait() {
  Scene s{"portrait", {}};
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const int dr = r - 7, dc = c - 8;
      int surface = kNeutral65;                                // wall
      if (dr * dr + dc * dc * 2 < 30) surface = kTcs + 12;     // TCS13 skin
      if (dr * dr + dc * dc * 2 < 30 && r < 4) surface = kBlack;  // hair
      if (r >= 12 && c >= 3 && c <= 12) surface = kDarkSkin;  // jacket
      if (r >= 12 && (c == 7 || c == 8)) surface = kNeutral8;  // shirt
      s.block[r][c] = {static_cast<unsigned char>(surface), Shade(r, c, 1.0f, 0.8f)};
    }
  }
  return s;
}

Scene MakeInterior() {
  Scene s{"interior", {}};
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      int surface = kTcs + (c / 4);                      // TCS01-TCS04 walls
      if (r >= 10) surface = kTcs + 4 + (c / 4) % 4;     // TCS05-TCS08 furniture
      if (r >= 13) surface = kTcs + 10;                  // TCS11 carpet
      if (r >= 2 && r <= 5 && c >= 6 && c <= 9) surface = kWhiteSurface;  // lamp shade
      s.block[r][c] = {static_cast<unsigned char>(surface), Shade(r, c, 0.9f, 0.4f)};
    }
  }
  return s;
}

struct Catalogue {
  Scene scenes[4];
};

const Catalogue& Scenes() {
  static const Catalogue catalogue = {{MakeChart(), MakeFoliage(), MakePortrait(), MakeInterior()}};
  return catalogue;
}

}  // namespace

int ChartPatchAt(int row, int column) {
  const int pr = (row - kChartTop) / 2, pc = (column - kChartLeft) / 2;
  if (row < kChartTop || column < kChartLeft || pr >= 4 || pc >= 6) return -1;
  return pr * 6 + pc;
}

const char* SceneName(int index) {
  constexpr int n = sizeof(Catalogue::scenes) / sizeof(Scene);
  return index >= 0 && index < n ? Scenes().scenes[index].name : nullptr;
}

const Scene* FindScene(const char* name) {
  for (const Scene& s : Scenes().scenes) {
    if (strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

}  // namespace awbsim
