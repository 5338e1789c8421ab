// Small hand-made seed tables for the colour-matrix tests.
#ifndef CAMERA_ACCM_TESTS_ACCM_TEST_TABLES_H
#define CAMERA_ACCM_TESTS_ACCM_TEST_TABLES_H

#include <string.h>

#include <memory>

#include "accm_records.h"

namespace accm_test {

constexpr int32_t kOne = 0x10000;

// An invertible matrix with unit row sums, different for every (p, q).
inline void UnitRowMatrix(int32_t* m, int32_t p, int32_t q) {
  const int32_t rows[9] = {kOne + p, -p, 0, 0, kOne + q, -q, -p, 0, kOne + p};
  memcpy(m, rows, sizeof rows);
}

// A table of `used` entries at the given axis points, dim matrices (k, 2k)/16
// and bright ones (3k, k)/16 + 1/8, BV range 1.0 ... 3.0; `count` is what the
// table claims. Allocated alone so that a read past it is caught.
inline std::unique_ptr<AccmSeedTable> MakeTable(int count, const int32_t* axis, int used) {
  std::unique_ptr<AccmSeedTable> t(new AccmSeedTable());
  t->count = count;
  t->referenceGain[0] = kOne;
  t->referenceGain[1] = kOne;
  t->referenceGain[2] = kOne;
  for (int k = 0; k < used; ++k) {
    AccmSeedEntry& e = t->entry[k];
    e.axis = axis[k];
    e.bvLow = kOne;
    e.bvHigh = 3 * kOne;
    UnitRowMatrix(e.dim, (k + 1) * kOne / 16, 2 * (k + 1) * kOne / 16);
    UnitRowMatrix(e.bright, 3 * (k + 1) * kOne / 16 + kOne / 8, (k + 1) * kOne / 16);
  }
  return t;
}

}  // namespace accm_test

#endif
