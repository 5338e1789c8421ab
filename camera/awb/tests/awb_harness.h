// Test harness of the white-balance library: work memory, a design table copy, a block grid and AE
// record.
#ifndef CAMERA_AWB_TESTS_AWB_HARNESS_H
#define CAMERA_AWB_TESTS_AWB_HARNESS_H

#include <stdint.h>

#include <memory>

#include "awb_design_data.h"
#include "awb_records.h"
#include "awb_statistics.h"

namespace awb_test {

constexpr int kMaxBlocks = 64 * 48;

struct Harness {
  alignas(8) uint8_t work[1024];
  AwbDesignData design;
  AwbBlockStat blocks[kMaxBlocks];
  AwbStatistics stats;
  AwbAeInfo ae;
  int32_t codes[kMaxBlocks];
};

// A zeroed harness whose design copy is the built-in table.
std::unique_ptr<Harness> NewHarness();
// Expects the gain to be exactly (r, g, b).
void ExpectGain(const AwbGain& gain, int32_t r, int32_t g, int32_t b);

// QmAwbCreate with a neutral adjust gain, then the library re-initialised on
// `h->design` (a copy of gstAwbDesignData the test may change first) with a
// preset gain of 1.0 so that block colours are used unscaled.
void CreateUnscaled(Harness* h);
// QmAwbCreate as the camera stack calls it, with the given adjust gain.
int CreateWithAdjust(Harness* h, AwbGain adjust);

// A grid whose window is the whole grid, every block (v, v, v).
void SetGrid(Harness* h, int width, int height, int32_t v);
void SetBlock(Harness* h, int column, int row, int32_t r, int32_t g, int32_t b);
void SetWindow(Harness* h, int firstColumn, int firstRow, int lastColumn, int lastRow);
// AE record with BV (Q16) and AE target; passes it and the grid to the library.
void SetFrame(Harness* h, int32_t bv, uint32_t aeTarget);

// A design table copy whose tables do not depend on tuning choices: flat
// low-luminance values, a fixed achromatic box, and the given high values.
void UseFlatThresholds(AwbDesignData* d, int32_t low, int32_t high);

}  // namespace awb_test

#endif
