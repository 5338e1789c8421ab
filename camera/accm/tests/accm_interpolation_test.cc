// The frame's CCM: selection by colour axis, brightness blend, inversion,
// chroma step, dark blend, and a singular frame keeping the previous CCM.
#include <string.h>

#include <gtest/gtest.h>

#include "accm_api.h"
#include "accm_test_tables.h"

namespace {

using accm_test::kOne;
using accm_test::MakeTable;

// Runs frames through QmAccmCalcCCM with small test tables and compares the resulting matrices bit
// for bit. Frame installs a table and writes the inputs straight into the fixture's work data.
// Inverse and Weighted rebuild the expected matrix with the library's own helpers, so a mismatch
// points to entry selection, weights or the order of steps. The chroma gain and the stored CCM
// persist from one Frame call to the next within a test.
struct Matrix {
  int32_t m[9];
  bool operator==(const Matrix& o) const { return memcmp(m, o.m, sizeof m) == 0; }
};

Matrix Inverse(const int32_t* m) {
  Matrix out;
  EXPECT_EQ(QmAccmFixInv3x3(out.m, m), 1);
  return out;
}

Matrix Weighted(const int32_t* a, const int32_t* b, int32_t wa, int32_t wb) {
  Matrix out;
  QmAccmAddWeited3x3(out.m, a, b, wa, wb);
  return out;
}

// SetUp gives the library the address of work_, so writing the member changes what the next call
// reads. Each test starts with an identity CCM and a chroma gain of 1.0, both set by QmAccmCreate.
class AccmFrame : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QmAccmCreate(&work_, sizeof work_, 0), 1); }

  // Colour axis v with a table whose reference gains cancel: R' - B' = v.
  Matrix Frame(const AccmSeedTable* table, int32_t v, int32_t bv) {
    EXPECT_EQ(QmAccmInitialize(table), 1);
    work_.inverseGain[0] = kOne + v;
    work_.inverseGain[1] = kOne;
    work_.inverseGain[2] = kOne;
    work_.bv = bv;
    Matrix out;
    EXPECT_EQ(QmAccmCalcCCM(out.m), 1);
    return out;
  }

  AccmWorkData work_;
};

TEST_F(AccmFrame, DesignExampleGainSitsBetweenEntriesOneAndTwo) {
  const AwbGain gain = {2 * kOne, kOne, 3 * kOne / 2};
  ASSERT_EQ(QmAccmSetWBGain(&gain), 1);
  EXPECT_EQ(work_.inverseGain[0], kOne / 2);
  EXPECT_EQ(work_.inverseGain[1], kOne);
  EXPECT_NEAR(work_.inverseGain[2], 43691, 1);
  // The same sum as in QmAccmInterpolationICCM, with the still table's blue minus red reference
  // gain as the shift: 32768 - 43691 - 3554 = -14477.
  const int32_t v = work_.inverseGain[0] - work_.inverseGain[2] + (42114 - 45668);
  EXPECT_NEAR(v, -14477, 2);  // -0.2209
  EXPECT_GT(v, gstAccmSeedTable.entry[1].axis);
  EXPECT_LT(v, gstAccmSeedTable.entry[2].axis);
}

TEST_F(AccmFrame, ColourAxisSelectsAndWeighsEntries) {
  const int32_t axis[3] = {-kOne / 2, 0, kOne / 2};
  auto t = MakeTable(3, axis, 3);
  const int32_t bright = 4 * kOne;  // above every entry's range: bright matrices alone
  const auto& e = t->entry;
  struct Case {
    const char* name;
    int32_t v;
    Matrix want;
  };
  // A value equal to a point belongs to the interval above it: on the first point the pair is
  // entries 0 and 1 with all the weight on 0, while the last point uses entry 2 alone. At v = 1/8
  // the lower entry weighs (0.5 - 0.125) / 0.5 = 0.75.
  const Case cases[] = {
      {"below the first point", -kOne, Inverse(e[0].bright)},
      {"on the first point", -kOne / 2, Inverse(Weighted(e[0].bright, e[1].bright, kOne, 0).m)},
      {"half way", -kOne / 4,
       Inverse(Weighted(e[0].bright, e[1].bright, QmAccmFixDiv(kOne / 4, kOne / 2),
                        kOne - QmAccmFixDiv(kOne / 4, kOne / 2))
                   .m)},
      {"a quarter from the second", kOne / 8,
       Inverse(Weighted(e[1].bright, e[2].bright, QmAccmFixDiv(3 * kOne / 8, kOne / 2),
                        kOne - QmAccmFixDiv(3 * kOne / 8, kOne / 2))
                   .m)},
      {"on the last point", kOne / 2, Inverse(e[2].bright)},
      {"above the last point", kOne, Inverse(e[2].bright)},
  };
  for (const Case& c : cases) EXPECT_EQ(Frame(t.get(), c.v, bright), c.want) << c.name;
  EXPECT_EQ(QmAccmFixDiv(kOne / 4, kOne / 2), kOne / 2);
}

TEST_F(AccmFrame, BrightnessBlendAtAndBetweenItsBounds) {
  const int32_t axis[1] = {0};
  auto t = MakeTable(1, axis, 1);
  const AccmSeedEntry& e = t->entry[0];
  const int32_t w = QmAccmFixDiv(kOne / 2, 2 * kOne);
  // The high bound itself still goes through the weighted sum, as the bright matrix is copied
  // alone only above it. Dividing here gives the expected weight the same rounding as the
  // library's.
  const int32_t top = QmAccmFixDiv(2 * kOne, 2 * kOne);
  struct Case {
    const char* name;
    int32_t bv;
    Matrix want;
  };
  const Case cases[] = {
      {"below the low BV", 0, Inverse(e.dim)},
      {"at the low BV", kOne, Inverse(e.dim)},
      {"a quarter up", kOne + kOne / 2, Inverse(Weighted(e.dim, e.bright, kOne - w, w).m)},
      {"at the high BV", 3 * kOne, Inverse(Weighted(e.dim, e.bright, kOne - top, top).m)},
      {"above the high BV", 3 * kOne + 1, Inverse(e.bright)},
  };
  for (const Case& c : cases) EXPECT_EQ(Frame(t.get(), 0, c.bv), c.want) << c.name;
  EXPECT_EQ(w, kOne / 4);

  t->entry[0].bvHigh = t->entry[0].bvLow;  // no range: always the dim matrix
  EXPECT_EQ(Frame(t.get(), 0, 5 * kOne), Inverse(e.dim));
}

TEST_F(AccmFrame, EntryCountIsClampedToTheTable) {
  int32_t axis[8];
  for (int k = 0; k < 8; ++k) axis[k] = k * kOne / 8;
  auto t = MakeTable(12, axis, 8);
  EXPECT_EQ(Frame(t.get(), 2 * kOne, 4 * kOne), Inverse(t->entry[7].bright));
  // A negative count must still end on entry 0, never on an index before the table.
  t->count = -3;
  EXPECT_EQ(Frame(t.get(), 2 * kOne, 4 * kOne), Inverse(t->entry[0].bright));
}

TEST_F(AccmFrame, ChromaGainOneLeavesTheInverseUntouched) {
  const int32_t axis[1] = {0};
  auto t = MakeTable(1, axis, 1);
  const Matrix plain = Inverse(t->entry[0].bright);
  ASSERT_EQ(QmAccmSetChromaGain(kOne), 1);
  EXPECT_EQ(Frame(t.get(), 0, 4 * kOne), plain);
  // One Q16 unit is enough, since the chroma step is skipped only when the gain equals 1.0
  // exactly.
  ASSERT_EQ(QmAccmSetChromaGain(kOne + 1), 1);
  EXPECT_FALSE(Frame(t.get(), 0, 4 * kOne) == plain);
}

TEST_F(AccmFrame, ChromaGainZeroGivesTheLumaRowInEveryRow) {
  const int32_t axis[1] = {0};
  auto t = MakeTable(1, axis, 1);
  ASSERT_EQ(QmAccmSetChromaGain(0), 1);
  const Matrix got = Frame(t.get(), 0, 4 * kOne);
  // Without chroma each output channel is the luma alone, hence three equal rows. They multiply
  // the inverse from the left, as in ApplyChromaGain.
  const int32_t luma[9] = {19595, 38469, 7471, 19595, 38469, 7471, 19595, 38469, 7471};
  Matrix want;
  QmAccmFixMul3x3(want.m, luma, Inverse(t->entry[0].bright).m);
  EXPECT_EQ(got, want);
}

TEST_F(AccmFrame, DarkBlendTowardTheIdentity) {
  const int32_t axis[1] = {0};
  auto t = MakeTable(1, axis, 1);
  const Matrix plain = Inverse(t->entry[0].dim);
  const int32_t eye[9] = {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
  struct Case {
    int32_t bv;
    int32_t d;
  };
  // Between the two bounds the identity's share falls linearly from one half to zero. At BV -8.25
  // it is 4.125 - 4.25 + 0.5 = 0.375, which is 24576.
  const Case cases[] = {
      {-9 * kOne, kOne / 2},          {-557056, kOne / 2},  // -8.5
      {-8 * kOne - kOne / 4, 24576},  {-8 * kOne, kOne / 4},
      {-491520, 0},                   {0, 0},  // -7.5 and brighter: none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Frame(t.get(), 0, c.bv), Weighted(plain.m, eye, kOne - c.d, c.d)) << c.bv;
  }
}

TEST_F(AccmFrame, SingularFrameKeepsThePreviousWholeCcm) {
  int32_t got[9];
  ASSERT_EQ(QmAccmGetCCM(got), 1);
  const int32_t eye[9] = {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
  EXPECT_EQ(memcmp(got, eye, sizeof eye), 0) << "identity after creation";

  const int32_t axis[1] = {0};
  auto good = MakeTable(1, axis, 1);
  // At BV -8.0 this CCM already holds a quarter of the identity, so blending the kept matrix a
  // second time would show up as a difference below.
  const Matrix previous = Frame(good.get(), 0, -8 * kOne);
  auto singular = MakeTable(1, axis, 1);
  // Zeroing dim alone is enough, because the frame's BV lies below the entry's range and the
  // bright matrix is not used.
  memset(singular->entry[0].dim, 0, sizeof singular->entry[0].dim);
  EXPECT_EQ(Frame(singular.get(), 0, -8 * kOne), previous);
  EXPECT_EQ(QmAccmInterpolationICCM(), 0);
  ASSERT_EQ(QmAccmGetCCM(got), 1);
  EXPECT_EQ(memcmp(got, previous.m, sizeof got), 0);
}

}  // namespace
