// 3 x 3 steps: the unit-row-sum inverse, the product and the weighted sum.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "accm_api.h"

namespace {

constexpr int32_t kOne = 0x10000;

TEST(AccmMatrix, InverseOfAKnownMatrix) {
  const int32_t m[9] = {2 * kOne, -kOne, 0, 0, kOne, 0, 0, 0, kOne};
  const int32_t want[9] = {kOne / 2, kOne / 2, 0, 0, kOne, 0, 0, 0, kOne};
  int32_t out[9];
  ASSERT_EQ(QmAccmFixInv3x3(out, m), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(AccmMatrix, InverseRowsSumToExactlyOne) {
  srand(7);
  for (int trial = 0; trial < 200; ++trial) {
    int32_t m[9];
    for (int r = 0; r < 3; ++r) {
      m[3 * r] = rand() % 0x8000 - 0x4000;
      m[3 * r + 1] = rand() % 0x8000 - 0x4000;
      m[3 * r + r] += kOne;
      m[3 * r + 2] = kOne - m[3 * r] - m[3 * r + 1];
    }
    int32_t out[9];
    if (QmAccmFixInv3x3(out, m) == 0) continue;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(out[3 * r] + out[3 * r + 1] + out[3 * r + 2], kOne);
  }
}

TEST(AccmMatrix, SingularMatrixReportsZero) {
  const int32_t zero[9] = {};
  const int32_t twoEqualRows[9] = {kOne, 0, 0, kOne, 0, 0, 0, 0, kOne};
  int32_t out[9];
  EXPECT_EQ(QmAccmFixInv3x3(out, zero), 0);
  EXPECT_EQ(QmAccmFixInv3x3(out, twoEqualRows), 0);
}

TEST(AccmMatrix, ProductWeightedSumAndCopy) {
  const int32_t a[9] = {kOne, 2 * kOne, 0, 0, kOne, 0, kOne / 2, 0, kOne};
  const int32_t b[9] = {kOne, 0, 0, kOne, kOne, 0, 0, 0, 2 * kOne};
  const int32_t ab[9] = {3 * kOne, 2 * kOne, 0, kOne, kOne, 0, kOne / 2, 0, 2 * kOne};
  int32_t out[9];
  ASSERT_EQ(QmAccmFixMul3x3(out, a, b), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], ab[i]) << i;

  ASSERT_EQ(QmAccmAddWeited3x3(out, a, b, kOne / 4, 3 * kOne / 4), 1);
  const int32_t mix[9] = {kOne, kOne / 2, 0, 3 * kOne / 4, kOne, 0, kOne / 8, 0, 7 * kOne / 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], mix[i]) << i;

  int32_t copy[9] = {};
  ASSERT_EQ(QmAccmCopy3x3(copy, ab), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(copy[i], ab[i]) << i;
}

}  // namespace
