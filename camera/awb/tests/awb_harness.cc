// Test harness of the white-balance library.
#include "awb_harness.h"

#include <gtest/gtest.h>
#include <string.h>

#include "awb_lifecycle.h"

namespace awb_test {

namespace {
// Builds controlled input for the library: a design copy, a grid of equal blocks in which single
// blocks can be overwritten, and an exposure record. A test creates the library first, shapes the
// grid with SetGrid, SetBlock and SetWindow, and calls SetFrame last to hand record and grid over.
// The harness must outlive these calls, because the library keeps its records in the harness's
// work memory.
constexpr int32_t kOne = 0x10000;
constexpr int32_t kWide = 40 << 16;  // a BV beyond every table point
}  // namespace

std::unique_ptr<Harness> NewHarness() {
  std::unique_ptr<Harness> h(new Harness());
  h->design = gstAwbDesignData;
  return h;
}

void ExpectGain(const AwbGain& gain, int32_t r, int32_t g, int32_t b) {
  EXPECT_EQ(gain.r, r);
  EXPECT_EQ(gain.g, g);
  EXPECT_EQ(gain.b, b);
}

int CreateWithAdjust(Harness* h, AwbGain adjust) {
  h->design = gstAwbDesignData;
  return QmAwbCreate(h->work, sizeof(h->work), &adjust, nullptr);
}

void CreateUnscaled(Harness* h) {
  const AwbGain unit{kOne, kOne, kOne};
  // CreateWithAdjust resets h->design to the built-in table, so the test's own edits are saved
  // here and restored before initialising again.
  AwbDesignData design = h->design;
  CreateWithAdjust(h, unit);
  h->design = design;
  QmAwbInitialize(&h->design, sizeof(h->design), 0, 0, &unit, &unit);
}

void SetWindow(Harness* h, int firstColumn, int firstRow, int lastColumn, int lastRow) {
  h->stats.firstColumn = firstColumn;
  h->stats.firstRow = firstRow;
  h->stats.lastColumn = lastColumn;
  h->stats.lastRow = lastRow;
}

// width x height must not exceed kMaxBlocks, and v must stay below 32768, or v * 65536 overflows
// int32_t.
void SetGrid(Harness* h, int width, int height, int32_t v) {
  memset(&h->stats, 0, sizeof(h->stats));
  h->stats.width = width;
  h->stats.height = height;
  SetWindow(h, 0, 0, width - 1, height - 1);
  h->stats.blocks = AwbAddressOf(h->blocks);
  for (int i = 0; i < width * height; ++i)
    h->blocks[i] = AwbBlockStat{v * 65536, v * 65536, v * 65536, 0};
}

void SetBlock(Harness* h, int column, int row, int32_t r, int32_t g, int32_t b) {
  // The row stride is stats.width, so SetGrid must run first.
  h->blocks[row * h->stats.width + column] = AwbBlockStat{r * 65536, g * 65536, b * 65536, 0};
}

void SetFrame(Harness* h, int32_t bv, uint32_t aeTarget) {
  memset(&h->ae, 0, sizeof(h->ae));
  h->ae.words[3] = bv;
  h->ae.words[8] = static_cast<int32_t>(aeTarget);
  QmAwbSetAeInfo(&h->ae);
  QmAwbSetStatistics(&h->stats);
}

void UseFlatThresholds(AwbDesignData* d, int32_t low, int32_t high) {
  for (int z = 0; z < kAwbZoneCount; ++z) {
    // Equal end values make the lookup independent of BV between them.
    d->division.lowLum[z] = AwbTable<5>{2, {{-kWide, low}, {kWide, low}}};
    d->division.highLum[z] = high;
  }
  d->zone.boxBlueLow = AwbTable<5>{2, {{-kWide, -6}, {kWide, -6}}};
  d->zone.boxBlueHigh = AwbTable<5>{2, {{-kWide, 8}, {kWide, 8}}};
  d->zone.boxGreenLow = AwbTable<5>{2, {{-kWide, -4}, {kWide, -4}}};
  d->zone.boxGreenHigh = AwbTable<5>{2, {{-kWide, 2}, {kWide, 2}}};
}

}  // namespace awb_test
