// Totals of the blocks of each class over one pass of the block division.
#ifndef CAMERA_AWB_AWB_CLASS_TOTALS_H
#define CAMERA_AWB_AWB_CLASS_TOTALS_H

#include <stdint.h>

#include "awb_division_frame.h"
#include "awb_group_totals.h"

struct AwbClassTotal {
  uint32_t sum[3];
  uint32_t count;
  uint32_t ratio;
  uint32_t nonZeroRatio;
};

struct AwbClassTotals {
  AwbClassTotal classes[kAwbClassCount];
  uint32_t greenRatio[2];  // green ratios for groups 7 and 10, each counted twice
  uint32_t greenCount[2];
};

// One block of a class, with its colour and the ratio it carries (most carry none).
inline void AwbClassAdd(AwbClassTotal* c, const int32_t* rgb, int32_t ratio) {
  for (int i = 0; i < 3; ++i) c->sum[i] += static_cast<uint32_t>(rgb[i]);
  ++c->count;
  if (ratio != 0) {
    c->ratio += static_cast<uint32_t>(ratio);
    ++c->nonZeroRatio;
  }
}

// The totals of every class handed to the groups the frame gives the class.
void AwbClassTotalsToGroups(const AwbDivisionFrame& f, const AwbClassTotals& c,
                            AwbGroupTotals* groups);

#endif
