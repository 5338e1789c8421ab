// The simulator's frames and scores: exposure, records, and errors of known results.
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "evaluation.h"
#include "options.h"
#include "summary.h"

namespace {

using namespace awbsim;

int32_t Q16(double v) { return static_cast<int32_t>(lround(v * 65536.0)); }

TEST(SimFrame, ExposedToTheAeTargetWithTheCameraStackRecords) {
  static Frame frame;
  const SimLight* light = FindLight("daylight:6500", 'a');
  ASSERT_NE(light, nullptr);
  RenderFrame(*FindScene("chart"), SingleLight(*light), Q16(7.0), &frame);
  double sum = 0.0;
  for (const AwbBlockStat& b : frame.blocks) sum += (b.g >> 16);
  EXPECT_NEAR(sum / (kGrid * kGrid), kAeTarget, 1.0);
  EXPECT_EQ(frame.statistics.width, kGrid);
  EXPECT_EQ(frame.statistics.lastRow, kGrid - 1);
  EXPECT_EQ(AwbAddressGet<AwbBlockStat>(frame.statistics.blocks), frame.blocks);
  EXPECT_EQ(AeWord(frame, 3), Q16(7.0));
  EXPECT_EQ(AeWord(frame, 8), static_cast<int32_t>(kAeTarget));
  EXPECT_EQ(AeWord(frame, 1), Q16(7.0) + 0x50000 - 0x20000);  // Tv = Bv + Sv - Av
}

TEST(SimScore, TrueGainAndTheIdealMatrixScoreNearZero) {
  static Frame frame;
  const SimLight* light = FindLight("planck:3000", 'a');
  ASSERT_NE(light, nullptr);
  const Scene& chart = *FindScene("chart");
  RenderFrame(chart, SingleLight(*light), Q16(3.0), &frame);
  FrameResult r = {};
  const float* white = light->rgb[kWhiteSurface];
  r.gain = {Q16(white[1] / white[0]), Q16(1.0), Q16(white[1] / white[2])};
  r.ccm[0] = r.ccm[4] = r.ccm[8] = Q16(1.0);
  Score s;
  ScoreResult(chart, SingleLight(*light), frame, r, &s);
  EXPECT_LT(s.awbAngle, 0.01);
  EXPECT_NEAR(s.trueGain[0], white[1] / white[0], 1e-6);
  EXPECT_EQ(s.surfaces, kChartPatches);
  EXPECT_GT(s.meanDeltaE, 0.5) << "the camera's colours differ from the chart's without a matrix";

  r.gain = {Q16(1.0), Q16(1.0), Q16(1.0)};  // no white balance at all under a 3000 K lamp
  Score raw;
  ScoreResult(chart, SingleLight(*light), frame, r, &raw);
  EXPECT_GT(raw.awbAngle, 10.0);
  EXPECT_GT(raw.meanDeltaE, s.meanDeltaE);
}

TEST(SimScore, MixedLightIsTheWeightedSum) {
  const SimLight* a = FindLight("planck:2800", 'a');
  const SimLight* f = FindLight("daylight:5500", 'a');
  const LightMix mix{a, 1.0, f, 3.0};
  double rgb[3];
  MixRgb(mix, kWhiteSurface, rgb);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(rgb[c], a->rgb[kWhiteSurface][c] + 3.0 * f->rgb[kWhiteSurface][c], 1e-6);
  }
  EXPECT_NEAR(rgb[1], 4.0, 1e-6);
}

TEST(SimOptions, LightNames) {
  EXPECT_EQ(FindLight("planck:2800", 'a')->kelvin, 2800);
  EXPECT_EQ(FindLight("daylight:6530", 'a')->kelvin, 6500);
  EXPECT_STREQ(FindLight("F11", 'b')->kind, "F11");
  EXPECT_EQ(FindLight("daylight:3000", 'a'), nullptr);  // CIE daylight starts at 4000 K
  EXPECT_EQ(FindLight("candle:1800", 'a'), nullptr);
  EXPECT_NE(FindLight("planck:2800", 'a')->rgb[0][0], FindLight("planck:2800", 'b')->rgb[0][0]);
}

// Lamps run in a bright and a dim room; "all" is every light of the chosen camera.
TEST(SimOptions, LampsAtTwoBrightnessesAndAllLights) {
  double bv[kMaxBvs];
  ASSERT_EQ(DefaultBvs(*FindLight("planck:2800", 'a'), bv), 2);
  EXPECT_EQ(bv[0], 3.0);
  EXPECT_EQ(bv[1], 1.0);
  ASSERT_EQ(DefaultBvs(*FindLight("planck:4000", 'a'), bv), 1);
  EXPECT_EQ(bv[0], 5.0);
  ASSERT_EQ(DefaultBvs(*FindLight("F2", 'a'), bv), 1);
  EXPECT_EQ(bv[0], 5.0);
  char prog[] = "awb-sim", awb[] = "--awb", lib[] = "x.so", accm[] = "--accm", camera[] = "--camera",
       b[] = "b", light[] = "--light", f2[] = "F2", all[] = "all";
  char* argv[] = {prog, awb, lib, accm, lib, camera, b, light, f2, light, all};
  Options o;
  ASSERT_TRUE(ParseOptions(11, argv, &o));
  ASSERT_EQ(o.lightCount, 1 + kLightCount);
  EXPECT_EQ(o.lights[0], FindLight("F2", 'b'));
  EXPECT_EQ(o.lights[1], &kLightsB[0]);
  EXPECT_EQ(o.lights[kLightCount], &kLightsB[kLightCount - 1]);
}

TEST(SimSummary, MeansOverAllRunsAndEachFamily) {
  Summary s = {};
  Score score = {};
  score.awbAngle = 2.0;
  AddRun(&s, *FindLight("planck:2800", 'a'), score);
  score.awbAngle = 4.0;
  AddRun(&s, *FindLight("F11", 'a'), score);
  score.awbAngle = 9.0;
  AddRun(&s, *FindLight("F2", 'a'), score);
  EXPECT_EQ(s.all.runs, 3);
  EXPECT_DOUBLE_EQ(s.all.awbAngle / s.all.runs, 5.0);
  EXPECT_EQ(s.family[kFamilyPlanck].runs, 1);
  EXPECT_EQ(s.family[kFamilyDaylight].runs, 0);
  EXPECT_DOUBLE_EQ(s.family[kFamilyFluorescent].awbAngle / s.family[kFamilyFluorescent].runs, 6.5);
}

}  // namespace
