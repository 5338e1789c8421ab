// Steps of the flash path: powers of two, weights, stability ratios, flash colour and flash matrix.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "awb_flash_fixture.h"
#include "q16_chroma.h"

namespace {

TEST(AwbFlashPower2, TableOfFractionsIsFloorOf256TimesTwoToTheIOver256) {
  for (int i = 0; i < 256; ++i) {
    const int32_t expected = static_cast<int32_t>(floor(256.0 * pow(2.0, i / 256.0))) * 256;
    EXPECT_EQ(VTX_Fix_Power2(i << 8), expected) << i;
  }
}

TEST(AwbFlashPower2, WholeAndNegativeExponentsAndTheEnds) {
  const struct {
    int32_t x, expected;
  } cases[] = {
      {0, kOne},
      {kOne, 2 * kOne},
      {3 * kOne + 0x4000, 622592},  // 2^3.25: 8 x 304 / 256
      {-kOne, kOne / 2},
      {-kOne / 2, 46336},  // 362 x 128
      {-5 * kOne, 2048},
      {-5 * kOne / 2, 11584},
      {Q(14.99), 2126512128},  // the largest power that still fits
      {15 * kOne, INT32_MAX},  // saturated from here on
      {INT32_MAX, INT32_MAX},
      {-20 * kOne, 0},
      {INT32_MIN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VTX_Fix_Power2(c.x), c.expected) << c.x;
}

TEST(AwbFlashPower2, ReciprocalIsTheDivisionsReciprocal) {
  EXPECT_EQ(VTX_QmAwbFixInv(kOne), kOne);
  EXPECT_EQ(VTX_QmAwbFixInv(3 * kOne), 21845);
  EXPECT_EQ(VTX_QmAwbFixInv(-2 * kOne), -kOne / 2);
}

TEST_F(AwbFlashFixture, WeightsFromTheBvDistance) {
  const struct {
    int32_t noFlash, preFlash, ambient, flash;
  } cases[] = {
      {kOne, kOne, kOne, 0},       // no difference: all ambient
      {0, kOne, 21845, 43691},     // 1 EV with P0 = 2.0: 1/3, 2/3
      {kOne, 0, 21845, 43691},     // the distance has no sign
      {-kOne, kOne, 9362, 56174},  // 2 EV: 1 / (3 x 2 + 1)
  };
  for (const auto& c : cases) {
    SetBvs(c.noFlash, c.preFlash);
    int32_t wa = 7;
    int32_t wf = 7;
    EXPECT_EQ(VTX_GetWeightForAWBGainCalculation(&wa, &wf), 1);
    EXPECT_EQ(wa, c.ambient) << c.noFlash << " " << c.preFlash;
    EXPECT_EQ(wf, c.flash) << c.noFlash << " " << c.preFlash;
  }
}

TEST(AwbFlashStability, GainAndSensitivityRatios) {
  const struct {
    int32_t diff, strength, expected;
  } gains[] = {
      {0, kOne, kOne},  {6553, kOne, 32771}, {13106, kOne, 5},
      {13107, kOne, 0}, {0, 0, 0},           {1000, kOne / 2, 55537},
  };
  for (const auto& c : gains) EXPECT_EQ(GetGainRatio(c.diff, c.strength), c.expected) << c.diff;
  const struct {
    int32_t diff, expected;
  } sensitivities[] = {{0, kOne}, {100, 58869}, {982, 67}, {983, 0}};
  for (const auto& c : sensitivities) EXPECT_EQ(GetSensitivityRatio(c.diff), c.expected) << c.diff;
}

TEST_F(AwbFlashFixture, CentreRatioOfThePreFlashBlocks) {
  // (200, 300, 100) everywhere: weighted R and B sums 12444 and 6192, >> 6 gives 194 / 96.
  EXPECT_EQ(GetSensitivityofstat(), 132502);
  VTX_QmAwbSetBlockUnit_PreFlash(nullptr);
  EXPECT_EQ(GetSensitivityofstat(), 0);
}

TEST_F(AwbFlashFixture, PatternRatioComparesZoneCountsWithTheLastShot) {
  for (int32_t& c : codes_) c = 9 << 4;
  SetAssignedGrpCategory();
  EXPECT_EQ(GetPatternRatio(), kOne);  // no history yet
  EXPECT_EQ(GetPatternRatio(), kOne);  // the same pattern again
  for (int i = 0; i < 10; ++i) codes_[i] = 3 << 4;
  for (int i = 10; i < 20; ++i) codes_[i] = 12 << 4;  // zones above 9 are not counted
  SetAssignedGrpCategory();
  EXPECT_EQ(GetPatternRatio(), 52428);  // 10 moved, 10 gone: D = 30
  for (int i = 0; i < 150; ++i) codes_[i] = 0;
  SetAssignedGrpCategory();
  EXPECT_EQ(GetPatternRatio(), 0);  // D of 150 or more
}

TEST_F(AwbFlashFixture, BlockCodesWithoutABufferAreZero) {
  for (int32_t& c : codes_) c = (2 << 16) | (9 << 4);
  SetAssignedGrpCategory();
  EXPECT_EQ(GetGrpCount(), 256);
  QmAwbSetDebugInfo(nullptr, nullptr);
  SetAssignedGrpCategory();
  EXPECT_EQ(GetGrpCount(), 0);
  // A new library on work memory full of old bytes, debug output never set: the
  // address words are not an address.
  memset(work_, 0xA5, sizeof work_);
  const AwbGain unity{kOne, kOne, kOne};
  ASSERT_EQ(QmAwbCreate(work_, sizeof work_, &unity, &descriptor_), 1);
  SetAssignedGrpCategory();
  EXPECT_EQ(GetGrpCount(), 0);
}

TEST_F(AwbFlashFixture, FlashColourAlongTheAmbientAxis) {
  const struct {
    AwbGain ambient;
    int32_t noFlash, preFlash;
    AwbGain out;
  } cases[] = {
      // t = -0.1667: R x 0.987, B x 1.024 at x = 0.898 (1 EV of flash).
      {{Q(2.0), kOne, Q(1.5)}, 0, kOne, {116542, kOne, 93742}},
      // Dark ambient (y = 1.0): the flash's own colour and the final pre-flash factors.
      {{Q(2.0), kOne, Q(1.5)}, -6 * kOne, -5 * kOne, {114581, kOne, 82258}},
      // A bluish ambient light, t = 0.315: R x 1.18, B x 0.83.
      {{Q(1.3), kOne, Q(2.2)}, kOne, Q(1.5), {139141, kOne, 75950}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlashColour(c.ambient, c.noFlash, c.preFlash), c.out) << c.ambient;
  }
}

TEST_F(AwbFlashFixture, FlashColourPassesTheGainThroughWhenAeSaysSo) {
  const struct {
    int32_t noFlash, preFlash, word10, word11;
    bool passes;
  } cases[] = {
      {0, kOne, 0, 1, true},
      {Q(3.5), Q(3.7), 1, 0, true},   // little flash in a bright scene
      {Q(3.5), Q(3.8), 1, 0, false},  // 0.3 EV is too much
      {Q(3.4), Q(3.5), 1, 0, false},  // ambient below BV 3.5
      {Q(3.5), Q(3.7), 0, 0, false},
  };
  const AwbGain in{Q(1.8), kOne, Q(1.4)};
  for (const auto& c : cases) {
    const AwbGain out =
        FlashColour({Q(2.0), kOne, Q(1.5)}, c.noFlash, c.preFlash, c.word10, c.word11);
    EXPECT_EQ(out == in, c.passes) << c.noFlash << " " << c.preFlash;
  }
}

class AwbFlashMatrix : public AwbFlashFixture {
 protected:
  void SetUp() override {
    AwbFlashFixture::SetUp();
    design_ = gstFlashAwbDesignData;
    for (int i = 0; i < 9; ++i) design_.matrix[i] = (i % 4 == 0) ? kOne : 0;
    VTX_FlashAWBInitialize(16, 16, &descriptor_, &design_);
  }
  AwbFlashDesignData design_;
};

TEST_F(AwbFlashMatrix, AmbientAndFlashMatricesBlendByTheWeights) {
  SetBvs(Q(2.5), Q(2.5));  // pre-flash BV above 2.36: the design matrix as it is
  VTX_CalculateFlashCCMWithWeight(21845, 43691);
  int32_t m[9];
  VTX_Get_Flash_CCM(m);
  const int32_t expected[9] = {64171, 1365, 0, 0, kOne, 0, 0, 0, kOne};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST_F(AwbFlashMatrix, DimPreFlashDesaturatesTheFlashMatrix) {
  const struct {
    int32_t preFlashBv, word12, chroma;
  } cases[] = {
      {-kOne, 0, 62259},     // at and below -0.63: the chroma table's 0.95
      {-kOne, kOne, 60293},  // 0.92 for AE word 12 of 1.0
      {Q(2.5), 0, kOne},     // bright: the design matrix untouched
  };
  for (const auto& c : cases) {
    SetBvs(0, c.preFlashBv);
    preFlash_.words[12] = c.word12;
    VTX_CalculateFlashCCMWithWeight(0, kOne);
    int32_t m[9];
    VTX_Get_Flash_CCM(m);
    int32_t expected[9] = {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
    if (c.chroma != kOne) q16::ChromaScaleMatrix(expected, c.chroma);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], expected[i]) << c.chroma << " " << i;
  }
}

TEST_F(AwbFlashMatrix, ExportedProductAndWeightedSum) {
  const int32_t a[9] = {2 * kOne, 0, 0, 0, kOne, 0, 0, 0, kOne / 2};
  const int32_t b[9] = {kOne, kOne, 0, 0, kOne, 0, kOne, 0, kOne};
  int32_t out[9];
  EXPECT_EQ(QmAccmFlashFixMul3x3(out, a, b), 1);
  const int32_t product[9] = {2 * kOne, 2 * kOne, 0, 0, kOne, 0, kOne / 2, 0, kOne / 2};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], product[i]) << i;
  EXPECT_EQ(QmAccmFlashAddWeited3x3(out, a, b, kOne / 2, kOne / 4), 1);
  const int32_t sum[9] = {Q(1.25), kOne / 4, 0, 0, Q(0.75), 0, kOne / 4, 0, Q(0.5)};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], sum[i]) << i;
}

TEST_F(AwbFlashFixture, GreyTrackingOnThePreFlashCentre) {
  // (200, 300, 100): u = 1.5 and v = 3.0 (98400, 196800 through the wide divisions);
  // at no-flash BV 0 the tracking strength is 0.5.
  for (int32_t& c : codes_) c = 1 << 16;
  SetAssignedGrpCategory();
  SetBvs(0, kOne);
  AwbGain out;
  EXPECT_EQ(GetWBGrayTrk(Q(1.8), kOne, Q(1.4), &out), 1);
  EXPECT_EQ(out, (AwbGain{108182, kOne, 144273}));
  // 230 blocks of groups 1-3 or fewer: untouched.
  for (int i = 0; i < 26; ++i) codes_[i] = 4 << 16;
  SetAssignedGrpCategory();
  EXPECT_EQ(GetGrpCount(), 230);
  GetWBGrayTrk(Q(1.8), kOne, Q(1.4), &out);
  EXPECT_EQ(out, (AwbGain{Q(1.8), kOne, Q(1.4)}));
}

}  // namespace
