// Hue zones: the achromatic box of the frame and each block's angle and zone.
#ifndef CAMERA_AWB_AWB_ZONE_H
#define CAMERA_AWB_AWB_ZONE_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_stats.h"

constexpr int32_t kAwbAchromaticZone = 9;

// The frame's achromatic box and the zone tables, for classifying many blocks.
struct AwbZoneFrame {
  const AwbZoneParam* param;
  int32_t blueLow, blueHigh, greenLow, greenHigh;
};
AwbZoneFrame AwbZoneFrameOf();

// Whether a colour lies in the achromatic box (bounds inclusive): zone 9.
inline bool AwbInBox(const AwbZoneFrame& f, const AwbColor& c) {
  return f.blueLow <= c.c1 && c.c1 <= f.blueHigh && f.greenLow <= c.c0 && c.c0 <= f.greenHigh;
}

// Zone of a colour outside the box: the sector the degree map names.
inline int32_t AwbZoneAt(const AwbZoneFrame& f, int32_t degree) {
  const uint8_t z = f.param->degreeMap[degree < 0 ? degree + 360 : degree];
  // A map entry outside 0-8 would index past the division tables.
  return z < kAwbAchromaticZone ? z : kAwbAchromaticZone - 1;
}

// The degree and zone of the last block a scan classified.
void AwbZoneSetLast(int32_t degree, int32_t zone);

AWB_API int QmAwbZoneInitialize(const AwbZoneParam* param);
AWB_API int QmAwbZoneSetBlackCarbonThreshold(void);
AWB_API int QmAwbZoneCalc(const AwbColor* color);
AWB_API int32_t QmAwbZoneGetDegree(void);
AWB_API int32_t QmAwbZoneGetNumber(void);
AWB_API int32_t QmAwbZoneGetMinDegree(int32_t zone);
AWB_API int32_t QmAwbZoneGetMaxDegree(int32_t zone);

#endif
