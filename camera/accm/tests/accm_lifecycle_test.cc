// Creation, table selection, setters and accessors of the colour-matrix library.
#include <stddef.h>
#include <string.h>

#include <gtest/gtest.h>

#include "accm_api.h"

namespace {

constexpr int32_t kOne = 0x10000;

TEST(AccmLifecycle, CreateNeedsSeventySixBytes) {
  unsigned char block[80];
  memset(block, 0xA5, sizeof block);
  EXPECT_EQ(QmAccmCreate(block, 75, 0), 0);
  EXPECT_EQ(block[28], 0xA5) << "a refused block is not touched";
  EXPECT_EQ(QmAccmCreate(block, 76, 0), 1);
  AccmWorkData w;
  memcpy(&w, block, sizeof w);
  EXPECT_EQ(w.chromaGain, kOne);
  EXPECT_EQ(QmAccmVersion(), 512);
  EXPECT_EQ(QmAccmInitialize(nullptr), 0);
  EXPECT_EQ(QmAccmInitialize(&gstAccmSeedTable), 1);
}

TEST(AccmLifecycle, MovieFlagSelectsTheMovieTable) {
  AccmWorkData w;
  const AwbGain gain = {0x1DE48, kOne, 0x16A84};
  int32_t still[9], movie[9], again[9];
  ASSERT_EQ(QmAccmCreate(&w, sizeof w, 0), 1);
  QmAccmSetInputAll(&gain, 0, 0, 0, 5 * kOne, kOne);
  QmAccmCalcCCM(still);
  ASSERT_EQ(QmAccmCreate(&w, sizeof w, 7), 1);
  QmAccmSetInputAll(&gain, 0, 0, 0, 5 * kOne, kOne);
  QmAccmCalcCCM(movie);
  QmAccmInitialize(&gstAccmSeedTable);
  QmAccmCalcCCM(again);
  EXPECT_NE(memcmp(still, movie, sizeof still), 0);
  EXPECT_EQ(memcmp(still, again, sizeof still), 0);
}

TEST(AccmLifecycle, InputAllIsTheThreeSetters) {
  AccmWorkData a, b;
  const AwbGain gain = {2 * kOne, kOne, 3 * kOne / 2};
  ASSERT_EQ(QmAccmCreate(&a, sizeof a, 0), 1);
  EXPECT_EQ(QmAccmSetInputAll(&gain, 1, 2, 3, -4 * kOne, kOne / 2), 1);
  ASSERT_EQ(QmAccmCreate(&b, sizeof b, 0), 1);
  EXPECT_EQ(QmAccmSetWBGain(&gain), 1);
  EXPECT_EQ(QmAccmSetAeInfo(1, 2, 3, -4 * kOne), 1);
  EXPECT_EQ(QmAccmSetChromaGain(kOne / 2), 1);
  EXPECT_EQ(memcmp(&a, &b, offsetof(AccmWorkData, ccm)), 0);
  EXPECT_EQ(b.av, 1);
  EXPECT_EQ(b.tv, 2);
  EXPECT_EQ(b.sv, 3);
  EXPECT_EQ(b.bv, -4 * kOne);
  EXPECT_EQ(b.chromaGain, kOne / 2);
}

TEST(AccmLifecycle, SetAndGetCcmCopyWholeMatrices) {
  AccmWorkData w;
  ASSERT_EQ(QmAccmCreate(&w, sizeof w, 0), 1);
  const int32_t m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(QmAccmSetCCM(m), 1);
  EXPECT_EQ(memcmp(w.ccm, m, sizeof m), 0);
  int32_t out[9] = {};
  EXPECT_EQ(QmAccmGetCCM(out), 1);
  EXPECT_EQ(memcmp(out, m, sizeof m), 0);
}

TEST(AccmLifecycle, NormaliseDividesByTheInverseGreen) {
  AccmWorkData w = {};
  w.inverseGain[0] = kOne;
  w.inverseGain[1] = kOne / 2;
  w.inverseGain[2] = kOne / 4;
  EXPECT_EQ(QmAccmG1Normalize(&w), 1);
  // The Newton reciprocal of 0.5 lands one unit below 2.0.
  EXPECT_EQ(w.inverseGain[0], 2 * kOne - 1);
  EXPECT_EQ(w.inverseGain[1], kOne);
  EXPECT_EQ(w.inverseGain[2], kOne / 2);
}

}  // namespace
