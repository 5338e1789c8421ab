// Per-group totals of one pass of the block division, added to the status record at its end.
#ifndef CAMERA_AWB_AWB_GROUP_TOTALS_H
#define CAMERA_AWB_AWB_GROUP_TOTALS_H

#include <stdint.h>

#include "awb_records.h"

// Groups beyond the status record's (from a design table's map) collect in the
// last slot, which is never added.
constexpr int kAwbTotalsSlots = kAwbGroupCount + 1;

// The status accumulators are wrapping 32-bit sums, so a pass may gather its
// blocks here in any order and add them once. A block counts for its first
// and second group with the frame's first and second BV weight: counting the
// two roles apart gives the weight sums as products at the end.
struct AwbGroupTotals {
  uint32_t sum[kAwbTotalsSlots][3];
  uint32_t ratio[kAwbTotalsSlots];
  uint32_t nonZeroRatio[kAwbTotalsSlots];
  uint32_t asFirst[kAwbTotalsSlots];
  uint32_t asSecond[kAwbTotalsSlots];
  uint32_t neutralGreen[2];  // green-ratio additions to groups 7 and 10
  uint32_t blackCarbon;
};

inline int AwbTotalsSlot(int32_t group) {
  return group >= 0 && group < kAwbGroupCount ? group : kAwbGroupCount;
}

// Adds the totals to the status record's accumulators, with its two BV weights.
void AwbStatusAddTotals(const AwbGroupTotals& t);

#endif
