// What the division of a block reads besides the block, fixed for one pass over the blocks.
#ifndef CAMERA_AWB_AWB_DIVISION_FRAME_H
#define CAMERA_AWB_AWB_DIVISION_FRAME_H

#include <stdint.h>

#include "awb_design_data.h"
#include "awb_division.h"
#include "q16_divisor.h"

// Within a frame, every block of one class — band, zone, and whether a
// conversion moved it — counts for the same groups and gets the same code
// bits; only its colour and ratio are its own.
constexpr int kAwbBandCount = 3;
constexpr int kAwbPlainClassCount = kAwbBandCount * kAwbZoneCount;
constexpr int kAwbClassCount = kAwbPlainClassCount * 2;

constexpr int AwbPlainClassIndex(int32_t band, int32_t zone) { return band * kAwbZoneCount + zone; }
constexpr int AwbClassIndex(int32_t band, int32_t zone, bool converted) {
  return AwbPlainClassIndex(band, zone) * 2 + converted;
}

struct AwbBlockClass {
  int32_t g[3];  // the primary group, then the two counted ones
  int32_t code;  // the group bits of the block code
  // Whether the block's ratio goes with its first and its second counted group
  // (a conversion carries it only into the groups it moved).
  bool ratioToFirst, ratioToSecond;
  // Which ratio steps can apply to a block of the class (of a plain class).
  bool sky, green, convert, anyStep;
  int32_t greenStrength;  // the green ratio's strength times the band's factor
  int greenSlot;          // 0: the green ratio goes to group 7, 1: to group 10
};

struct AwbDivisionFrame {
  // Per-scan thresholds of QmAwbDivisionSetup.
  int32_t high[kAwbZoneCount], low[kAwbZoneCount];
  int32_t ym1, ym2, cm, yd1, yd2;
  // Tuning values read per block.
  const int32_t (*sector)[2];  // degree bounds of zones 0-8
  // Each zone's sector width as a divisor of the threshold interpolation, and
  // zone 8's with its lower bound unwrapped (when the width is positive).
  q16::Divisor span[kAwbZoneCount - 1], unwrappedSpan8;
  const int32_t (*margin)[2];  // upper, lower factor of the middle band
  int32_t skyLow, skyHigh, sky3;
  int32_t greenLow, greenHigh;
  bool wholeRatio;       // still captures of type 3 take the whole conversion ratio
  int32_t middleCarbon;  // achromatic-box count of a middle-band block of zone 9
  AwbBlockClass classes[kAwbPlainClassCount];  // plain classes
};

// The frame as the design table, the exposure and the capture mode stand now.
void AwbDivisionFrameOf(AwbDivisionFrame* f);
// The class of a band's blocks that a conversion moved (dark band to group 4,
// middle band to group 5): the primary group, and the counted ones equal to
// it, become the conversion group and take the ratio.
AwbBlockClass AwbConvertedClass(const AwbBlockClass& plain, int32_t band);

#endif
