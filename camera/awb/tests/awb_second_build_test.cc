// The second build: its own AE record, tuning version, tables and food-mode factors.
#include <gtest/gtest.h>

#include <memory>

#include "awb_exposure.h"
#include "awb_harness.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_status.h"

namespace {

using awb_test::Harness;
constexpr int32_t kOne = 0x10000;
// A reference to the library's own table, so the checks below see the built-in tuning and not a
// harness copy.
const AwbDesignData& D = gstAwbDesignData;

// Pins the tuning as literal numbers, so an unintended edit of a table fails here by name. Gains
// and factors are Q16: 0xF333 is 0.95, 160563 is 2.45 and 163840 is 2.5.
TEST(AwbSecondBuild, VersionsAndFixedTuning) {
  EXPECT_EQ(static_cast<uint32_t>(QmAwbGetTuningVersion()), 0x5C3A0815u);
  EXPECT_EQ(QmAwbVersion(), 768);
  EXPECT_EQ(D.preset.baseGain.r, 98108);
  EXPECT_EQ(D.preset.baseGain.b, 93090);
  EXPECT_EQ(D.preset.adjustGLow, 0xF333);
  EXPECT_EQ(D.manual0[0].b, 170655);
  EXPECT_EQ(D.group.defaultR1, 97648);
  EXPECT_EQ(D.group.defaultR2, 95682);
  EXPECT_EQ(D.gainLimit.coefficient.points[1].x, kOne);
  EXPECT_EQ(D.gainLimit.coefficient.points[1].y, 13762);
  EXPECT_EQ(D.gainLimit.lowTemp5Limit, 160563);
  EXPECT_EQ(D.gainLimit.lowTempLimit, 3 * kOne);
  EXPECT_EQ(D.division.greenLumLow, 50);
  EXPECT_EQ(D.division.greenLumHigh, 170);
  EXPECT_EQ(D.division.skyLumHigh, 600);
  EXPECT_EQ(D.division.greenAverageLumLow, 140);
  EXPECT_EQ(D.division.greenAverageLumHigh, 170);
  EXPECT_EQ(D.lpfLiveView.gainSpeed2, 0x4000);
  // Groups in row 4 of the middle map: 3 in columns 6 to 10 and 2 in the others.
  const uint8_t zone4[12] = {2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 2};
  for (int l = 0; l < 12; ++l) EXPECT_EQ(D.division.middleMap[4][l], zone4[l]) << l;
  EXPECT_EQ(D.division.brightMap[4][0], 2);
  // Thresholds rise from about -0.31 to 0.71 while the kelvin values fall, so both arrays must
  // stay in step, entry by entry.
  const int32_t thresholds[6] = {-20316, -12451, 3276, 14417, 36044, 46530};
  const int32_t kelvin[6] = {7500, 6500, 5000, 4000, 2800, 2300};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(gstColorTempTable.entry[i].threshold, thresholds[i]);
    EXPECT_EQ(gstColorTempTable.entry[i].kelvin, kelvin[i]);
  }
  EXPECT_EQ(gstFlashAwbDesignData.minFlashGain, 4587);
  EXPECT_EQ(gstFlashAwbDesignData.rHigh, 163840);
  EXPECT_EQ(gstFlashAwbDesignData.bHigh, 163840);
  EXPECT_EQ(gstFlashAwbDesignData.colorFactor[0], 66322);
  EXPECT_EQ(gstFlashAwbDesignData.colorFactor[2], 58982);
}

TEST(AwbSecondBuild, SectorsAndBoxBounds) {
  // Inclusive ranges that cover 0 to 359 without a gap. Zone 0 appears twice because it wraps
  // through 0 degrees, from 343 to 18.
  const struct {
    int from, to, zone;
  } runs[] = {{0, 18, 0},    {19, 44, 1},   {45, 109, 2},  {110, 151, 3}, {152, 163, 4},
              {164, 173, 5}, {174, 183, 6}, {184, 193, 7}, {194, 342, 8}, {343, 359, 0}};
  for (const auto& r : runs)
    for (int d = r.from; d <= r.to; ++d) EXPECT_EQ(D.zone.degreeMap[d], r.zone) << d;
  const AwbTable<5>& blue = D.zone.boxBlueHigh;
  const AwbTable<5>& green = D.zone.boxGreenHigh;
  // The last used point is found through count, since a table may hold fewer points than its
  // capacity of five.
  EXPECT_EQ(blue.points[blue.count - 1].y, 9);
  EXPECT_EQ(green.points[green.count - 1].y, 4);
  EXPECT_EQ(blue.points[0].y, 8);
  EXPECT_EQ(green.points[0].y, 2);
}

// The 11-word record: word 9 sets delta BV until the next automatic run.
TEST(AwbSecondBuild, AeInfoOfElevenWords) {
  std::unique_ptr<Harness> h(new Harness());
  h->design = gstAwbDesignData;
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne}), 1);
  AwbAeInfo ae;
  // Every word gets a different value, so a swapped or shifted copy is noticed. Words 11 and 12
  // are filled too: they must not reach the exposure record, where zeros are expected.
  for (int i = 0; i < 13; ++i) ae.words[i] = 100 + i;
  ae.words[9] = kOne;
  QmAwbSetAeInfo(&ae);
  const int32_t* words = reinterpret_cast<const int32_t*>(h->work + 20);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(words[i], ae.words[i]) << i;
  EXPECT_EQ(words[11], 0);
  EXPECT_EQ(words[12], 0);
  EXPECT_EQ(QmAwbExposureGetDeltaBV(), kOne);
  awb_test::SetGrid(h.get(), 2, 2, 100);
  QmAwbSetStatistics(&h->stats);
  QmAwbMainCapture();
  // The automatic run replaces the caller's 1.0, so word 9 has to be supplied again for later
  // runs.
  EXPECT_NE(QmAwbExposureGetDeltaBV(), kOne);  // the library's own value now
}

TEST(AwbSecondBuild, FoodModeFactors) {
  std::unique_ptr<Harness> h(new Harness());
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  const int32_t kelvin = 5000;
  QmAwbStatusSetColorTemp(&kelvin);
  const struct {
    // Level 2 tells the two builds apart: here it changes nothing, whereas the other build scales
    // by 0.965 and 1.06. For level -4, red is 2.0 * 1.06 = 138936 and blue 1.5 * 0.88 = 86507.
    int32_t level;
    AwbGain out;
  } cases[] = {
      {2, {2 * kOne, kOne, 0x18000}},  // 1.0 / 1.0: unchanged
      {-4, {138936, kOne, 86507}},     // 1.06 / 0.88
      {4, {128450, kOne, 102236}},     // 0.98 / 1.04
  };
  for (const auto& c : cases) {
    AwbGain g{2 * kOne, kOne, 0x18000};
    QmAwbGetFoodModeGain(&g, c.level);
    EXPECT_EQ(g.r, c.out.r) << c.level;
    EXPECT_EQ(g.g, c.out.g) << c.level;
    EXPECT_EQ(g.b, c.out.b) << c.level;
  }
}

}  // namespace
