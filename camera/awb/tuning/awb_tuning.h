// Helpers for writing the tuning tables of a build, and the build's tuning version.
#ifndef CAMERA_AWB_AWB_TUNING_H
#define CAMERA_AWB_AWB_TUNING_H

#include <stdint.h>

#include "awb_design_data.h"

// Q16 of a decimal value, truncated toward zero as the tuning data is written.
constexpr int32_t Q(double v) { return static_cast<int32_t>(v * 65536.0); }

// Points of a group map: levels `from` to `to` of one zone map to `group`.
struct AwbLevelRange {
  int from, to, group;
};

template <int N>
constexpr void AwbFillLevels(uint8_t (&levels)[kAwbLevelCount], const AwbLevelRange (&ranges)[N]) {
  for (const AwbLevelRange& r : ranges)
    for (int l = r.from; l <= r.to; ++l) levels[l] = static_cast<uint8_t>(r.group);
}

// Zone of every degree 0-359 from the sectors; zone 8 wraps through 0.
constexpr void AwbFillDegreeMap(AwbZoneParam* zone) {
  for (int d = 0; d < 360; ++d) {
    int z = 8;
    for (int s = 0; s < 8; ++s) {
      const int lo = zone->sector[s][0] < 0 ? zone->sector[s][0] + 360 : zone->sector[s][0];
      const int hi = zone->sector[s][1];
      const bool wraps = lo > hi;
      if (wraps ? (d >= lo || d < hi) : (d >= lo && d < hi)) {
        z = s;
        break;
      }
    }
    zone->degreeMap[d] = static_cast<uint8_t>(z);
  }
}

extern const int32_t kAwbTuningVersion;

#endif
