// Flash path of the second build: always computed, its own capture BV, colour tables and matrix.
#include <gtest/gtest.h>

#include "awb_flash_fixture.h"
#include "q16_arith.h"

namespace {

TEST_F(AwbFlashFixture, PreFlashLikeTheAmbientStillRunsTheWholeComputation) {
  SetBvs(4 * kOne, 4 * kOne);
  preFlash_.words[9] = 1;  // AE asks for the capture gain without the flash colour
  int32_t wa = 0;
  int32_t wf = 0;
  VTX_GetWeightForAWBGainCalculation(&wa, &wf);
  EXPECT_EQ(wa, kOne);  // 1 / (1 + P0 x 0)
  EXPECT_EQ(wf, 0);
  AwbGain out{};
  EXPECT_EQ(VTX_Get_Flash_AWB_Gain(&out), 1);
  const AwbGain g = CaptureGain();
  ASSERT_EQ(g.g, kOne);
  EXPECT_EQ(out, g);
  EXPECT_NE(out, (AwbGain{Q(2.0), kOne, Q(1.5)}));  // not the ambient gain
  ExpectFlashMatrix(noFlashMatrix_);                // weight 1.0 on the ambient matrix
}

TEST_F(AwbFlashFixture, CaptureBvIsThePreFlashBvClamped) {
  const struct {
    int32_t noFlash, preFlash, captureBv;
  } cases[] = {
      {Q(-4.0), Q(-3.0), Q(-1.5)},
      {Q(-1.0), Q(1.0), Q(1.0)},
      {Q(2.5), Q(3.0), Q(2.0)},  // the ambient BV plays no part
      {Q(1.0), Q(3.0), Q(2.0)},
  };
  for (const auto& c : cases) {
    SetBvs(c.noFlash, c.preFlash);
    AwbGain out;
    VTX_Get_Flash_AWB_Gain(&out);
    EXPECT_EQ(QmAwbExposureGetBV(), c.captureBv) << c.noFlash << " " << c.preFlash;
  }
}

TEST_F(AwbFlashFixture, FlashColourWithTheFourPointTablesAndNoEarlyReturn) {
  const struct {
    AwbGain ambient;
    int32_t noFlash, preFlash;
    AwbGain out;
  } cases[] = {
      {{Q(2.0), kOne, Q(1.5)}, 0, kOne, {117352, kOne, 92941}},
      // Dark ambient: flash colour 1.012 / 0.9, and no final pre-flash factors.
      {{Q(2.0), kOne, Q(1.5)}, -6 * kOne, -5 * kOne, {119173, kOne, 82933}},
      {{Q(1.3), kOne, Q(2.2)}, kOne, Q(1.5), {135562, kOne, 74411}},
  };
  // Words 10 and 11 set: the first build would pass the gain through; this one does not read them.
  for (const auto& c : cases) {
    EXPECT_EQ(FlashColour(c.ambient, c.noFlash, c.preFlash, 1, 1), c.out) << c.ambient;
  }
}

TEST_F(AwbFlashFixture, FlashMatrixIsTheWeightedSumWithoutChromaStep) {
  SetBvs(0, -kOne);  // dim pre-flash: the first build would desaturate here
  VTX_CalculateFlashCCMWithWeight(21845, 43691);
  int32_t expected[9];
  for (int i = 0; i < 9; ++i) {
    expected[i] = q16::WrapAdd(q16::Mul(noFlashMatrix_[i], 21845),
                               q16::Mul(gstFlashAwbDesignData.matrix[i], 43691));
  }
  ExpectFlashMatrix(expected);
}

}  // namespace
