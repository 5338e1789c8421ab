// Statistics: exposure update, hue zones, division of hand-made blocks, quarter scan.
#include <gtest/gtest.h>

#include "awb_exposure.h"
#include "awb_harness.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "awb_zone.h"

namespace {

using awb_test::ExpectGain;
using awb_test::Harness;
using awb_test::NewHarness;
constexpr int32_t kOne = 0x10000;
constexpr int32_t kLimit = 32 << 16;

TEST(AwbExposureUpdate, DeltaBvAgainstTheAeTarget) {
  const struct {
    int32_t g[4];
    uint32_t aeTarget;
    int32_t deltaBv;
  } cases[] = {
      {{200, 200, 200, 200}, 100, 65535},  // log10(2) / 0.30103 falls just short of 1.0
      {{50, 50, 50, 50}, 100, -65535},
      {{100, 100, 100, 103}, 100, 0},     // mean 100 (integer division)
      {{0, 0, 0, 0}, 100, 0},             // no light at all
      {{1, 1, 1, 0}, 100, -kLimit},       // mean below one unit: log of 0, clamped
      {{100, 100, 100, 100}, 0, kLimit},  // no AE target: clamped
      {{1, 0, 0, 0}, 0, 0},               // 0 / 0: no usable ratio
      {{-1, -1, -1, -1}, 1, 1966079},     // negative parts wrap: mean 2^30, 30 EV
  };
  for (const auto& c : cases) {
    auto h = NewHarness();
    awb_test::CreateUnscaled(h.get());
    awb_test::SetGrid(h.get(), 2, 2, 0);
    for (int i = 0; i < 4; ++i) awb_test::SetBlock(h.get(), i % 2, i / 2, 0, c.g[i], 0);
    awb_test::SetFrame(h.get(), 3 * kOne, c.aeTarget);
    QmAwbStatsUpdateExposure();
    EXPECT_EQ(QmAwbExposureGetDeltaBV(), c.deltaBv) << c.g[0] << " / " << c.aeTarget;
    EXPECT_EQ(QmAwbExposureGetOffsetBV(), 3 * kOne + c.deltaBv);
    EXPECT_EQ(QmAwbExposureGetBV(), 3 * kOne);  // still capture: no smoothing
  }
}

TEST(AwbExposureUpdate, AverageOverTheGridAndAnEmptyGrid) {
  auto h = NewHarness();
  awb_test::CreateUnscaled(h.get());
  // The window holds one block, the divisor is the whole grid.
  awb_test::SetGrid(h.get(), 2, 2, 0);
  awb_test::SetBlock(h.get(), 1, 1, 400, 400, 400);
  awb_test::SetWindow(h.get(), 1, 1, 1, 1);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(QmAwbStatusGetTotalAverageLum(), 100);
  // A grid of zero blocks: delta BV 0 and the previous average stays.
  awb_test::SetGrid(h.get(), 0, 0, 0);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(QmAwbExposureGetDeltaBV(), 0);
  EXPECT_EQ(QmAwbStatusGetTotalAverageLum(), 100);
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 0);
}

TEST(AwbExposureUpdate, WindowBeyondTheGridIsClamped) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 0, 100000);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 2, 2, 100);
  awb_test::SetWindow(h.get(), 1, 0, 5000, 7);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbStatsCalculateAuto(nullptr);
  // Columns 1 and rows 0-1: two neutral middle-band blocks, each counted twice in group 1.
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 4);
  awb_test::SetWindow(h.get(), -1, 0, 1, 1);  // a negative first column is huge unsigned: empty
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 0);
}

struct ZoneCase {
  int32_t r, g, b;
  int32_t zone;
};

template <size_t N>
void ExpectZones(const ZoneCase (&cases)[N]) {
  for (const ZoneCase& c : cases) {
    AwbColor color;
    QmAwbStatsConvertColor(&color, c.r, c.g, c.b);
    QmAwbZoneCalc(&color);
    EXPECT_EQ(QmAwbZoneGetNumber(), c.zone) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(AwbZone, AchromaticBoxBoundsAreInclusive) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 0, 1000);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 1, 1, 100);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbStatsUpdateExposure();
  QmAwbZoneSetBlackCarbonThreshold();
  // Box: blueness -6 ... 8, greenness -4 ... 2 (scale 256 at delta BV 0).
  const ZoneCase cases[] = {
      {100, 100, 100, 9},  // neutral: c0 = c1 = 0
      {100, 108, 116, 9},  // c1 = 8, on the upper bound
      {100, 109, 118, 0},  // c1 = 9, degree 0
      {112, 106, 100, 9},  // c1 = -6
      {114, 107, 100, 6},  // c1 = -7, degree 180
      {100, 104, 100, 9},  // c0 = 2
      {100, 106, 100, 2},  // c0 = 3, degree 90
      {100, 92, 100, 9},   // c0 = -4 ((184 - 200 + 2) >> 2)
      {100, 90, 100, 8},   // c0 = -5, degree 270
  };
  ExpectZones(cases);
}

TEST(AwbZone, BoxScalesWithDeltaBv) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 0, 1000);
  awb_test::CreateUnscaled(h.get());
  // Mean 50 against a target of 200: delta BV -2 EV (just above), scale 128.
  awb_test::SetGrid(h.get(), 1, 1, 50);
  awb_test::SetFrame(h.get(), 3 * kOne, 200);
  QmAwbStatsUpdateExposure();
  QmAwbZoneSetBlackCarbonThreshold();
  const ZoneCase cases[] = {{100, 104, 108, 9}, {100, 105, 110, 0}, {108, 104, 100, 6}};
  ExpectZones(cases);
}

// A design whose zone-9 bright map sends levels 0-11 to "groups" 0-11, so a
// bright achromatic block's code shows the three levels.
TEST(AwbDivision, LevelsAndBvRatios) {
  const struct {
    int32_t offsetBv;
    int l0, l1, l2;
    int32_t ratio0, ratio1;
  } cases[] = {
      {3 * kOne, 7, 7, 8, 0x8000, 0x8000}, {0x36666, 7, 7, 8, 0xE666, 0x199A},
      {0xA8000, 0, 0, 0, 0, 0x10000},      {-39321, 11, 11, 11, 58983, 6553},
      {-0x8000, 11, 10, 11, 0, 0x10000},   {0x40000 + 0x3333, 6, 6, 7, 0xB333, 0x4CCD},
  };
  for (const auto& c : cases) {
    auto h = NewHarness();
    awb_test::UseFlatThresholds(&h->design, 0, 500);
    for (int l = 0; l < 12; ++l) h->design.division.brightMap[9][l] = static_cast<uint8_t>(l);
    awb_test::CreateUnscaled(h.get());
    awb_test::SetGrid(h.get(), 1, 1, 1000);
    awb_test::SetFrame(h.get(), c.offsetBv, 1000);
    QmAwbSetDebugInfo(h->codes, nullptr);
    QmAwbStatsCalculateAuto(nullptr);
    EXPECT_EQ(h->codes[0], (c.l0 << 16) | (c.l1 << 12) | (c.l2 << 8) | (9 << 4)) << c.offsetBv;
    EXPECT_EQ(QmAwbStatusGetBVRatio(0), c.ratio0) << c.offsetBv;
    EXPECT_EQ(QmAwbStatusGetBVRatio(1), c.ratio1) << c.offsetBv;
  }
}

TEST(AwbDivision, NeutralMiddleBlockCountsTwiceForGroupOne) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 20, 950);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 1, 1, 100);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbSetDebugInfo(h->codes, nullptr);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(h->codes[0], 0x11191);  // groups 1, 1, 1; zone 9; middle band
  int32_t sum[3];
  QmAwbStatusGetGroupSum(sum, 1);
  EXPECT_EQ(sum[0], 200);
  EXPECT_EQ(sum[1], 200);
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 2);
  EXPECT_EQ(QmAwbStatusGetBlackCarbonCount(), 2);
  EXPECT_EQ(QmAwbStatusGetGroupRatio(1), 0x8000);
  EXPECT_EQ(QmAwbStatusGetTotalAverageLum(), 100);
}

TEST(AwbDivision, AchromaticBandsByLuminance) {
  const struct {
    int32_t v;
    int32_t code;
  } cases[] = {
      {951, (9 << 16) | (9 << 12) | (9 << 8) | (9 << 4)},     // bright: group 9 (discarded)
      {950, 0x11191},                                         // at the high value: middle
      {20, 0x11191},                                          // at the low value: middle
      {19, (9 << 16) | (9 << 12) | (9 << 8) | (9 << 4) | 2},  // dark
  };
  for (const auto& c : cases) {
    auto h = NewHarness();
    awb_test::UseFlatThresholds(&h->design, 20, 950);
    awb_test::CreateUnscaled(h.get());
    awb_test::SetGrid(h.get(), 1, 1, c.v);
    awb_test::SetFrame(h.get(), 3 * kOne, static_cast<uint32_t>(c.v));
    QmAwbSetDebugInfo(h->codes, nullptr);
    QmAwbStatsCalculateAuto(nullptr);
    EXPECT_EQ(h->codes[0], c.code) << c.v;
    EXPECT_EQ(QmAwbStatusGetGroupCount(1), c.code == 0x11191 ? 2 : 0);
    // Group 9 is accumulated like any other; only the mix never evaluates it.
    EXPECT_EQ(QmAwbStatusGetGroupCount(9), c.code == 0x11191 ? 0 : 2);
  }
}

// Zone 0 block with c1 = 500, c0 = 0: chroma 500; with high values 128 the
// bright threshold is the chroma itself, the low one half of it.
TEST(AwbDivision, BrightBlockInsideTheMarginCountsInBothBands) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 64, 128);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 2, 1, 0);
  awb_test::SetBlock(h.get(), 0, 0, 5, 505, 1005);   // Y 505: 1 % above 500
  awb_test::SetBlock(h.get(), 1, 0, 20, 520, 1020);  // Y 520: 4 % above, bright only
  awb_test::SetFrame(h.get(), 3 * kOne, 512);        // mean G: delta BV 0
  QmAwbSetDebugInfo(h->codes, nullptr);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(h->codes[0], 0x22201);
  EXPECT_EQ(h->codes[1], 0x22200);
  EXPECT_EQ(QmAwbStatusGetGroupCount(2), 6);
  int32_t sum[3];
  QmAwbStatusGetGroupSum(sum, 2);
  EXPECT_EQ(sum[0], 4 * 5 + 2 * 20);
  EXPECT_EQ(sum[2], 4 * 1005 + 2 * 1020);
}

// Zone 8 runs from 194 through 360 to -17 degrees; its thresholds move across
// the unwrapped sector -166 ... -17 from zone 8's values (high 128: chroma
// 680) to zone 9's (high 256: 1360).
TEST(AwbDivision, ZoneEightSectorIsUnwrapped) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 0, 128);
  h->design.division.highLum[9] = 256;
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 2, 1, 0);
  awb_test::SetBlock(h.get(), 0, 0, 2000, 899, 720);  // 200 degrees: -160, threshold 707
  awb_test::SetBlock(h.get(), 1, 0, 720, 899, 2000);  // -20 degrees: threshold 1346
  awb_test::SetFrame(h.get(), 3 * kOne, 899);
  QmAwbSetDebugInfo(h->codes, nullptr);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(QmAwbZoneGetDegree(), -20);
  // Y 1130 in both: bright (bright map of zone 8 at level 7: group 9) for the first, middle for the
  // second.
  EXPECT_EQ(h->codes[0], 0x99980);
  EXPECT_EQ(h->codes[1], 0x99981);
}

TEST(AwbDivision, ZeroBlocksOfTheGrid) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 20, 950);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 3, 2, 0);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbSetDebugInfo(h->codes, nullptr);
  QmAwbStatsCalculateAuto(nullptr);
  // Black blocks are neutral and dark: group 9 (counted twice each), delta BV 0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h->codes[i], 0x99992) << i;
  EXPECT_EQ(QmAwbExposureGetDeltaBV(), 0);
  EXPECT_EQ(QmAwbStatusGetGroupCount(9), 12);
  EXPECT_EQ(QmAwbStatusGetReciprocalBlockCount(), 5461);  // 65536 / 12
  EXPECT_EQ(QmAwbStatusGetTotalAverageLum(), 0);
}

// Ratios a block carries into its groups: sky ratio (bright zone 0 block, blue
// over red, BV 5.8: strength 0.2), dark conversion to group 4 (zone 4) and
// middle-band conversion to group 5 (zone 6), each with the full ratio 1.0.
TEST(AwbDivision, SkyRatioAndConversions) {
  const struct {
    const char* what;
    int32_t low, high, bv;
    int32_t r, g, b;
    int32_t code, group, count, ratioSum;
  } cases[] = {
      {"sky", 64, 128, 380108, 100, 300, 500, 0x11100, 1, 2, 2 * 157283},  // (5.0 - 1) x 0.6
      {"dark to 4", 1024, 2048, 3 * kOne, 348, 316, 220, 0x44442, 4, 2, 2 * kOne},
      {"middle to 5", 64, 256, 3 * kOne, 250, 150, 50, 0x55561, 5, 2, 2 * kOne},
  };
  for (const auto& c : cases) {
    auto h = NewHarness();
    awb_test::UseFlatThresholds(&h->design, c.low, c.high);
    awb_test::CreateUnscaled(h.get());
    awb_test::SetGrid(h.get(), 1, 1, 0);
    awb_test::SetBlock(h.get(), 0, 0, c.r, c.g, c.b);
    awb_test::SetFrame(h.get(), c.bv, static_cast<uint32_t>(c.g));
    QmAwbSetDebugInfo(h->codes, nullptr);
    QmAwbStatsCalculateAuto(nullptr);
    EXPECT_EQ(h->codes[0], c.code) << c.what;
    EXPECT_EQ(QmAwbStatusGetGroupCount(c.group), c.count) << c.what;
    EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(c.group), c.ratioSum) << c.what;
    EXPECT_EQ(QmAwbStatusGetGroupCount_Sky(1), c.group == 1 ? 2 : 0) << c.what;
  }
}

// A green-ish bright block of zone 2 at BV 4.0 (green strength 0.5): its green
// ratio goes twice into slot 7 (its primary group is 1) and leaves the block's
// own ratios at 0.
TEST(AwbDivision, GreenRatio) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 64, 128);
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 1, 1, 0);
  awb_test::SetBlock(h.get(), 0, 0, 60, 100, 60);
  awb_test::SetFrame(h.get(), 4 * kOne, 100);
  QmAwbSetDebugInfo(h->codes, nullptr);
  QmAwbStatsCalculateAuto(nullptr);
  EXPECT_EQ(h->codes[0], 0x11220);  // groups 1, 1, 2 (levels 6, 6, 7); zone 2; bright
  EXPECT_EQ(QmAwbStatusGetGroupCount_NGreen(7), 2);
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(7), 2 * 65537);  // (100 / 60 - 1) x 1.5
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(1), 0);
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 1);
  EXPECT_EQ(QmAwbStatusGetGroupCount(2), 1);
}

// One block of each 2 x 2 cell of the window per frame, counted from the
// window's first corner; the blocks' values tell which phase visited.
TEST(AwbQuarterScan, FourPhasesThenAgain) {
  auto h = NewHarness();
  awb_test::UseFlatThresholds(&h->design, 0, 100000);
  h->design.quarterScan = 1;
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 6, 6, 1000);
  awb_test::SetWindow(h.get(), 1, 1, 4, 4);
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col) {
      const int32_t v = 1 << (2 * ((row - 1) & 1) + ((col - 1) & 1));
      awb_test::SetBlock(h.get(), col, row, v, v, v);
    }
  const int32_t expected[5] = {1, 2, 4, 8, 1};
  for (int frame = 0; frame < 5; ++frame) {
    awb_test::SetFrame(h.get(), 3 * kOne, 100);
    QmAwbStatsCalculateAutoLiveview(nullptr);
    int32_t sum[3];
    QmAwbStatusGetGroupSum(sum, 1);
    EXPECT_EQ(QmAwbStatusGetGroupCount(1), 8) << frame;
    EXPECT_EQ(sum[0], 8 * expected[frame]) << frame;
  }
}

}  // namespace
