// What the modelled sensor sees: surfaces, lights and the surfaces' true colours.
#ifndef TOOLS_AWB_SIM_SCENE_DATA_H
#define TOOLS_AWB_SIM_SCENE_DATA_H

constexpr int kChartPatches = 24;   // ColorChecker, rows of six; 18-23 the neutrals
constexpr int kSurfaceCount = 39;   // the chart, the 14 CIE test samples, a perfect white
constexpr int kWhiteSurface = 38;
constexpr int kLightCount = 101;

struct SurfaceTruth {
  float lab[3];  // CIELAB under D65, D65 white
  float rgb[3];  // linear sRGB under D65 (white = 1, 1, 1)
};

// Camera RGB of every surface under one light, white's G = 1.0.
struct SimLight {
  const char* kind;  // "planck", "daylight" or "F1" ... "F12"
  int kelvin;        // colour temperature (correlated, for the lamps)
  float rgb[kSurfaceCount][3];
};

extern const char* const kSurfaceNames[kSurfaceCount];
extern const SurfaceTruth kSurfaceTruth[kSurfaceCount];
// The lights as the camera of each white-balance build sees them.
extern const SimLight kLightsA[kLightCount];
extern const SimLight kLightsB[kLightCount];

#endif
