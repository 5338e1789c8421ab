// The group mix on a real scan: a frame of achromatic middle-band blocks, first-build tuning.
#include <gtest/gtest.h>

#include "awb_gain_fixture.h"
#include "awb_group.h"
#include "awb_modes.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

constexpr int kSide = 8;

TEST_F(AwbGainFixture, AchromaticMiddleBandFrameTakesTheFullDaylightMix) {
  // (107, 200, 141) is grey after the preset gain (1.868, 1.0, 1.416): zone 9,
  // luminance 200 between the box's low and high values, so every block goes to
  // group 1 twice (both levels) and counts twice as achromatic.
  AwbBlockStat blocks[kSide * kSide];
  for (AwbBlockStat& b : blocks) b = AwbBlockStat{107 * 65536, 200 * 65536, 141 * 65536, 0};
  AwbStatistics stats{};
  stats.width = stats.height = kSide;
  stats.lastColumn = stats.lastRow = kSide - 1;
  stats.blocks = AwbAddressOf(blocks);
  AwbAeInfo ae{};
  ae.words[3] = Q(5.0);
  ae.words[8] = 200;  // the AE target: delta BV 0, offset BV 5.0
  QmAwbSetAeInfo(&ae);
  QmAwbSetStatistics(&stats);
  ASSERT_EQ(QmAwbMainCapture(), 1);

  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 2 * kSide * kSide);
  EXPECT_EQ(QmAwbStatusGetBlackCarbonCount(), 2 * kSide * kSide);
  // Share 128 x FixDiv(1, 128) = 1.0 times the daylight strength 0.12 at BV 5.0.
  EXPECT_EQ(Status().daylightMixRatio, Q(0.12));
  EXPECT_EQ(QmAwbGroupGetValidGroupCnt(), 1);
  AwbGain mix, result, def;
  QmAwbStatusGetCandidate(&mix, 10);
  QmAwbStatusGetCandidate(&result, 11);
  QmAwbGroupGetDefaultGain(&def);
  // A third of the way from BV 4.0 to 7.0: R 1.9 -> 1.86, B 1.45 -> 1.48.
  EXPECT_EQ(def, (AwbGain{123644, kOne, 95682}));
  const int32_t d = Q(0.12);
  auto blend = [d](int32_t m, int32_t x) {
    return q16::WrapAdd(q16::Mul(m, kOne - d), q16::Mul(x, d));
  };
  EXPECT_EQ(result, (AwbGain{blend(mix.r, def.r), blend(mix.g, def.g), blend(mix.b, def.b)}));
}

}  // namespace
