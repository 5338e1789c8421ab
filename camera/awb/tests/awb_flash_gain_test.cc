// The whole flash computation: too little flash, the capture run, limits, normalisation,
// stabilisation.
#include <gtest/gtest.h>

#include "awb_flash_fixture.h"
#include "q16_arith.h"

namespace {

TEST_F(AwbFlashFixture, TooLittleFlashReturnsTheAmbientResults) {
  const AwbGain ambient{Q(2.0), kOne, Q(1.5)};
  for (int32_t gainEv : {2621, 0, -kOne}) {  // 0.04 EV, none, darker
    SetBvs(Q(3.0), Q(3.0) + gainEv);
    AwbGain out{};
    EXPECT_EQ(VTX_Get_Flash_AWB_Gain(&out), 1);
    EXPECT_EQ(out, ambient) << gainEv;
    ExpectFlashMatrix(noFlashMatrix_);
  }
}

TEST_F(AwbFlashFixture, WithoutAPreFlashRecordTheAmbientResultsStand) {
  VTX_QmAwbSetAeInfo_for_PreFlash(nullptr);
  AwbGain out{};
  EXPECT_EQ(VTX_Get_Flash_AWB_Gain(&out), 1);
  EXPECT_EQ(out, (AwbGain{Q(2.0), kOne, Q(1.5)}));
  ExpectFlashMatrix(noFlashMatrix_);
}

TEST_F(AwbFlashFixture, CaptureRunOnTheFlashFrameGivesTheGainWhenAeSaysFlashAddsNothing) {
  // Bright ambient (BV 4.0), so no stabilisation; word 11 skips the flash colour.
  SetBvs(4 * kOne, 5 * kOne);
  preFlash_.words[11] = 1;
  AwbGain out{};
  EXPECT_EQ(VTX_Get_Flash_AWB_Gain(&out), 1);
  const AwbGain g = CaptureGain();
  ASSERT_EQ(g.g, kOne);
  ASSERT_GT(g.r, kOne);
  ASSERT_LT(g.r, 3 * kOne);
  ASSERT_GT(g.b, kOne);
  ASSERT_LT(g.b, 3 * kOne);
  EXPECT_EQ(out, g);
  EXPECT_EQ(QmAwbStatusGetAwbCapture(), 0);
  // 1 EV of flash: one third ambient matrix, two thirds flash matrix.
  int32_t expected[9];
  for (int i = 0; i < 9; ++i) {
    expected[i] = q16::WrapAdd(q16::Mul(noFlashMatrix_[i], 21845),
                               q16::Mul(gstFlashAwbDesignData.matrix[i], 43691));
  }
  ExpectFlashMatrix(expected);
}

TEST_F(AwbFlashFixture, CaptureBvIsThePreFlashBvWithinTheDesignBounds) {
  const struct {
    int32_t noFlash, preFlash, captureBv;
  } cases[] = {
      {Q(-4.0), Q(-3.0), Q(-1.5)},  // at or below -1.5
      {Q(-1.0), Q(1.0), Q(1.0)},
      {Q(1.0), Q(3.0), Q(2.0)},  // above 2.0 with a dimmer ambient: 2.0
      {Q(2.5), Q(3.0), Q(2.5)},  // above 2.0: the ambient BV when that is higher
  };
  for (const auto& c : cases) {
    SetBvs(c.noFlash, c.preFlash);
    AwbGain out;
    VTX_Get_Flash_AWB_Gain(&out);
    EXPECT_EQ(QmAwbExposureGetBV(), c.captureBv) << c.noFlash << " " << c.preFlash;
  }
}

TEST_F(AwbFlashFixture, FlashGainIsLimitedBeforeNormalisation) {
  AwbFlashDesignData design = gstFlashAwbDesignData;
  design.rHigh = kOne / 2;  // R can never stay above 0.5
  design.rLow = kOne / 4;
  VTX_FlashAWBInitialize(16, 16, &descriptor_, &design);
  SetBvs(4 * kOne, 5 * kOne);
  preFlash_.words[11] = 1;
  AwbGain out{};
  VTX_Get_Flash_AWB_Gain(&out);
  const AwbGain g = CaptureGain();
  // R = 0.5 is now the smallest: every component is divided by it.
  const int32_t half = kOne / 2;
  EXPECT_EQ(out, (AwbGain{q16::Div(half, half), q16::Div(g.g, half), q16::Div(g.b, half)}));
  EXPECT_EQ(out.r, kOne);
}

TEST_F(AwbFlashFixture, SecondDarkShotLikeTheFirstKeepsThePreviousGain) {
  SetBvs(0, kOne);
  preFlash_.words[11] = 1;
  AwbGain first{};
  VTX_Get_Flash_AWB_Gain(&first);  // first shot: nothing to stabilise against
  const AwbGain g = CaptureGain();
  EXPECT_EQ(first, g);
  AwbGain second{};
  VTX_Get_Flash_AWB_Gain(&second);
  // Same pattern, gain and centre ratio: k = 0.2 + 0.3 + 0.5 = 0xFFFF.
  const int32_t k = 0xFFFF;
  const AwbGain kept{q16::WrapAdd(q16::Mul(g.r, k), q16::Mul(g.r, kOne - k)), kOne,
                     q16::WrapAdd(q16::Mul(g.b, k), q16::Mul(g.b, kOne - k))};
  EXPECT_EQ(second, kept);
  EXPECT_NEAR(second.r, g.r, 1);
  EXPECT_NEAR(second.b, g.b, 1);
}

TEST_F(AwbFlashFixture, BrightAmbientShotsAreNotStabilised) {
  SetBvs(3 * kOne, 4 * kOne);
  preFlash_.words[11] = 1;
  AwbGain first{};
  VTX_Get_Flash_AWB_Gain(&first);
  FillBlocks(flashBlocks_, 150, 200, 110);  // a different light on the second shot
  AwbGain second{};
  VTX_Get_Flash_AWB_Gain(&second);
  EXPECT_EQ(second, CaptureGain());
  EXPECT_NE(second, first);
}

TEST_F(AwbFlashFixture, HelpersTheLibraryDoesNotCallRunOnTheKeptBlocks) {
  VTX_QmAwbSetBlockUnit_NoFlash(flashBlocks_);
  EXPECT_EQ(VTX_NoFlash_Bv_Compensation(), 1);
  EXPECT_EQ(VTX_GetDiffBlockUnitAndAverageNormalization(), 1);
  EXPECT_EQ(GetCenterWBforTrk(), 1);
  VTX_QmAwbSetBlockUnit_PreFlash(nullptr);
  VTX_QmAwbSetAeInfo_for_PreFlash(nullptr);
  EXPECT_EQ(VTX_NoFlash_Bv_Compensation(), 1);
  EXPECT_EQ(VTX_GetDiffBlockUnitAndAverageNormalization(), 1);
  EXPECT_EQ(GetCenterWBforTrk(), 1);
}

}  // namespace
