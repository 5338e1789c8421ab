// Group gains, their weights and the weighted mix, with hand-made tuning and accumulators.
#include <gtest/gtest.h>

#include "awb_group_fixture.h"

namespace {

// Candidate slot of each group, in evaluation order 1, 2, 3, 4, 5, 6, 0, 7, 8, 10.
constexpr int kSlotOf[11] = {6, 0, 1, 2, 3, 4, 5, 7, 8, -1, 9};
constexpr int kMix = 10;
constexpr int kDaylight = 11;

const AwbGain kZero{0, 0, 0};
const AwbGain kDefaultAt55{Q(1.75), kOne, Q(1.75)};

// Four blocks of mean (100, 200, 150), base gain (1.1, 1.0, 0.9): the gain is
// 1.1 / 0.5, 1.0, 0.9 / 0.75 and the weight 4 blocks x BV weight 1.0.
const AwbGain kGroup3Gain{144177, kOne, 78642};

TEST_F(AwbGroupFixture, OneGroupGivesItsNeutralizingGainInItsSlotTheMixAndTheResult) {
  AddBlocks(3, 4, 100, 200, 150);
  AwbGain out;
  int32_t weight;
  ASSERT_EQ(QmAwbGroupCalcGroupGain(&out, &weight, 3), 1);
  EXPECT_EQ(out, (AwbGain{576708, 4 * kOne, 314568}));
  EXPECT_EQ(weight, 4 * kOne);

  QmAwbGroupResetValidGroupCnt();
  ASSERT_EQ(QmAwbGroupGetWeightGain(), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Candidate(i), i == kSlotOf[3] ? kGroup3Gain : kZero) << i;
  EXPECT_EQ(Candidate(kMix), kGroup3Gain);
  EXPECT_EQ(Candidate(kDaylight), kGroup3Gain);
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 1);
  AwbGain def;
  QmAwbGroupGetDefaultGain(&def);
  EXPECT_EQ(def, kDefaultAt55);
}

TEST_F(AwbGroupFixture, EveryGroupButNineHasItsSlotInEvaluationOrder) {
  // Two neutral blocks in each group: each gain is its (blended) base gain; 7, 8
  // and 10 are pulled toward the preset gain by 0.955 (share 1/11) x 0.8 (BV).
  for (int32_t g = 0; g < 11; ++g) AddBlocks(g, 2, 200, 200, 200);
  QmAwbGroupGetWeightGain();
  const AwbGain expected[10] = {
      {kOne, kOne, 58982},   // group 1
      {kOne, kOne, 62259},   // group 2
      {72089, kOne, 58982},  // group 3
      {52428, kOne, 45875},  // group 4 with m = 0: base of group 7
      {91750, kOne, 39321},  // group 5 with m = 0: base of group 6
      {91750, kOne, 39321},  // group 6
      kDefaultAt55,          // group 0: no base gain
      {68977, kOne, 56967},  // group 7
      {66476, kOne, 97004},  // group 8
      {94000, kOne, 61971},  // group 10
  };
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Candidate(i), expected[i]) << i;
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 10);
}

TEST_F(AwbGroupFixture, TwoGroupsMixByTheirWeights) {
  AddBlocks(3, 4, 100, 200, 150);
  AddBlocks(6, 4, 200, 200, 200);  // neutral: the gain is the base gain (1.4, 1.0, 0.6)
  QmAwbGroupGetWeightGain();
  EXPECT_EQ(Candidate(kSlotOf[3]), kGroup3Gain);
  EXPECT_EQ(Candidate(kSlotOf[6]), (AwbGain{91750, kOne, 39321}));
  EXPECT_EQ(Candidate(kMix), (AwbGain{117964, kOne, 58982}));
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 2);
}

TEST_F(AwbGroupFixture, OnlyGroup9BlocksLeaveTheDefaultGain) {
  AddBlocks(9, 50, 100, 200, 150);
  QmAwbGroupGetWeightGain();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Candidate(i), kZero) << i;
  EXPECT_EQ(Candidate(kMix), kDefaultAt55);
  EXPECT_EQ(Candidate(kDaylight), kDefaultAt55);
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 0);
}

TEST_F(AwbGroupFixture, GroupsThatCannotGiveAGainStillCountWhenTheirShareIsLargeEnough) {
  const struct {
    int32_t r, g, b;
    int others;  // blocks of group 9 beside the two blocks of group 3
    int valid;
  } cases[] = {
      {0, 200, 150, 0, 1},      // no red: nothing, but valid
      {100, 200, 0, 0, 1},      // no blue
      {40000, 200, 150, 0, 1},  // mean R of 32768 or more wraps negative
      {100, 40000, 150, 0, 1},  // so does G
      {100, 0, 150, 0, 1},      // mean G below 1
      {100, 200, 150, 400, 0},  // share 2/402: 2 x 163 raw, below 327
  };
  for (const auto& c : cases) {
    QmAwbStatusGroupClear();
    AddBlocks(3, 2, c.r, c.g, c.b);
    AddBlocks(9, c.others, 100, 100, 100);
    QmAwbGroupResetValidGroupCnt();
    AwbGain out;
    int32_t weight;
    QmAwbGroupCalcGroupGain(&out, &weight, 3);
    EXPECT_EQ(out, kZero) << c.r << " " << c.g << " " << c.b << " " << c.others;
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), c.valid) << c.others;
  }
  // Two blocks in 400 (share 2 x 164) are enough.
  QmAwbStatusGroupClear();
  AddBlocks(3, 2, 100, 200, 150);
  AddBlocks(9, 398, 100, 100, 100);
  QmAwbGroupResetValidGroupCnt();
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 3);
  EXPECT_EQ(out, (AwbGain{2 * kGroup3Gain.r, 2 * kOne, 2 * kGroup3Gain.b}));
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 1);
}

TEST_F(AwbGroupFixture, BaseGainsBlendedByTheMeanRatio) {
  const struct {
    int32_t group;
    int32_t ratio;  // per block: the mean ratio m
    AwbGain gain;
  } cases[] = {
      {5, 0, {91750, kOne, 39321}},         // m = 0: base of group 6
      {5, kOne, {78643, kOne, 52428}},      // m = 1.0: base of group 5
      {4, 0, {52428, kOne, 45875}},         // m = 0: base of group 7
      {4, kOne, {68812, kOne, 62259}},      // m = 1.0: base of group 4
      {3, kOne / 2, {68813, kOne, 62259}},  // toward 1.0: 1.1 x 0.5 + 0.5, 0.9 x 0.5 + 0.5
  };
  for (const auto& c : cases) {
    QmAwbStatusGroupClear();
    AddBlocks(c.group, 2, 200, 200, 200, c.ratio);
    AwbGain out;
    int32_t weight;
    QmAwbGroupCalcGroupGain(&out, &weight, c.group);
    EXPECT_EQ(out, (AwbGain{2 * c.gain.r, 2 * kOne, 2 * c.gain.b})) << c.group << " " << c.ratio;
    EXPECT_EQ(weight, 2 * kOne);
  }
}

TEST_F(AwbGroupFixture, SkyRatioPullsGroup1TowardGroup8Base) {
  // m = 0.5: R 1.0 x (1 - 0.25 x 0.5) = 0.875, B 0.9 x (1 + 0.5 x 0.5) = 1.125,
  // then over the mean (120, 200, 180).
  AddBlocks(1, 2, 120, 200, 180, kOne / 2);
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 1);
  EXPECT_EQ(out, (AwbGain{2 * 95575, 2 * kOne, 2 * 81920}));
  EXPECT_EQ(weight, 2 * kOne);
}

TEST_F(AwbGroupFixture, GreenCorrectionOfGroup1) {
  // Amount 0.25 in slot 7, 16 blocks counted in group 7, average luminance 140:
  // v = 0.25, q = v / 2 blocks, k = base x (1 - (1 - target) x q).
  AddBlocks(1, 2, 120, 200, 180);
  QmAwbStatusNeutralGreenRatioSumAddition(7, kOne / 4);
  QmAwbStatusSetGroupCount(16, 7);
  QmAwbStatusSetTotalAverageLum(140);
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 1);
  EXPECT_EQ(out, (AwbGain{2 * 108271, 2 * kOne, 2 * 63078}));
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(7), kOne / 4);
}

TEST_F(AwbGroupFixture, GreenAmountIsScaledAndWrittenBackForGroups1And2) {
  // Average luminance 125 (0.5) and 9 blocks in group 7 (0.5): a quarter stays.
  QmAwbStatusNeutralGreenRatioSumAddition(7, kOne / 4);
  QmAwbStatusNeutralGreenRatioSumAddition(10, kOne / 8);
  QmAwbStatusSetGroupCount(9, 7);
  QmAwbStatusSetTotalAverageLum(125);
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 1);
  QmAwbGroupCalcGroupGain(&out, &weight, 2);
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(7), kOne / 16);
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(10), kOne / 32);
}

TEST_F(AwbGroupFixture, GreenLimitFactorByAverageLuminanceAndSpeedLightRatio) {
  const struct {
    int32_t lum, slRatio, factor;
  } cases[] = {
      {140, 0, kOne},       {125, 0, kOne / 2},   {100, 131072, 0},     {140, 97348, kOne},
      {140, 131072, 49152}, {140, 300000, 36044}, {125, 169408, 21299},
  };
  for (const auto& c : cases) {
    AwbAeInfo ae{};
    ae.words[12] = c.slRatio;
    QmAwbSetAeInfo(&ae);
    QmAwbStatusSetTotalAverageLum(c.lum);
    EXPECT_EQ(QmAwbStatsGetNeutralRatioSum_LimitPointRatio(), c.factor)
        << c.lum << " " << c.slRatio;
  }
}

TEST_F(AwbGroupFixture, Group7IsPulledTowardThePresetGain) {
  // Alone, its share is 1.0: pull 0.5 (share) x 0.8 (BV) = 0.4 toward (1.868, 1.0, 1.416).
  AddBlocks(7, 4, 100, 200, 150);
  QmAwbGroupGetWeightGain();
  EXPECT_EQ(Candidate(kSlotOf[7]), (AwbGain{115406, kOne, 80149}));
}

TEST_F(AwbGroupFixture, Group0WithoutBaseGainTakesTheDefaultGain) {
  AddBlocks(0, 4, 100, 200, 150);
  QmAwbGroupGetWeightGain();
  EXPECT_EQ(Candidate(kSlotOf[0]), kDefaultAt55);
}

TEST_F(AwbGroupFixture, DaylightMixPullsTheResultTowardTheDefault) {
  // Four neutral blocks of group 1 and four achromatic counts: d = 1.0 x 0.1 (6553).
  AddBlocks(1, 4, 200, 200, 200);
  for (int i = 0; i < 4; ++i) QmAwbStatusAddBlackCarbonCount();
  QmAwbGroupGetWeightGain();
  EXPECT_EQ(Candidate(kMix), (AwbGain{kOne, kOne, 58982}));
  EXPECT_EQ(Candidate(kDaylight), (AwbGain{70451, kOne, 64552}));
  EXPECT_EQ(Status().daylightMixRatio, 6553);
}

TEST_F(AwbGroupFixture, WeightFromTheGroupTableTimesBvWeightTimesBlocks) {
  // Group 2 at BV 2.0: table weight 0.75, BV weight 0.5, 3 blocks.
  SetBv(Q(2.0));
  AddBlocks(2, 3, 200, 200, 200, 0, kOne / 2);
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 2);
  EXPECT_EQ(weight, 73728);
  // The gain (1.0, 1.0, 0.95) times 1.125 and back: the division by the weight rounds.
  QmAwbGroupGetWeightGain();
  EXPECT_EQ(Candidate(kSlotOf[2]), (AwbGain{kOne, kOne, 62258}));
}

TEST_F(AwbGroupFixture, TableCountsAreClampedToTheirCapacity) {
  group_.weight[3] = AwbTable<5>{
      1000,
      {{0, Q(0.1)}, {kOne, Q(0.2)}, {2 * kOne, Q(0.3)}, {3 * kOne, Q(0.4)}, {4 * kOne, Q(0.5)}}};
  group_.weight[4] = AwbTable<5>{1, {{7 * kOne, 3 * kOne}}};
  group_.defaultRCount = group_.defaultBCount = 1000;
  AddBlocks(3, 4, 100, 200, 150);
  AwbGain out;
  int32_t weight;
  QmAwbGroupCalcGroupGain(&out, &weight, 3);
  EXPECT_EQ(weight, 2 * kOne);  // the fifth point's 0.5, times 4 blocks
  SetBv(Q(8.0));
  QmAwbGroupGetWeightGain();
  AwbGain def;
  QmAwbGroupGetDefaultGain(&def);
  EXPECT_EQ(def, (AwbGain{Q(1.5), kOne, Q(2.0)}));
}

TEST_F(AwbGroupFixture, GroupsOutsideTheElevenAreRefused) {
  for (int32_t g : {-1, 11, 1000}) {
    AwbGain out{1, 1, 1};
    int32_t weight = 1;
    EXPECT_EQ(QmAwbGroupCalcGroupGain(&out, &weight, g), 0);
    EXPECT_EQ(out, kZero);
    EXPECT_EQ(weight, 0);
  }
}

TEST_F(AwbGroupFixture, VarianceOfTheGroupCounts) {
  const struct {
    int32_t counts[11];
    int32_t expected;
  } cases[] = {
      {{0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 65540},  // all in group 1
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, kOne},    // even spread
      {{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0}, -3},     // all in group 2
      {{0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 36045},
      {{0, 0, 0, 30, 0, 0, 0, 0, 10, 0, 0}, 6561},
      // The total no longer fits in Q16: saturated, wrapped, but defined.
      {{0, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -71280},
  };
  for (const auto& c : cases) {
    for (int g = 0; g < 11; ++g) QmAwbStatusSetGroupCount(c.counts[g], g);
    EXPECT_EQ(QmAwbGroupCalcVariance(), c.expected);
  }
}

}  // namespace
