// Low-brightness, colour-temperature and preferred-colour corrections of the mixed gain.
#include "awb_gain_correction.h"

#include <gtest/gtest.h>

#include "awb_design_data.h"
#include "awb_gain_fixture.h"
#include "awb_status.h"

namespace {

// (BV, R factor, B factor): -2.0 -> (1.1, 1.2), 0 -> (1.0, 1.0), 2.0 -> (0.9, 0.8).
AwbLowBvParam HandMadeLowBv() {
  AwbLowBvParam p{};
  p.count = 3;
  p.entry[0] = AwbLowBvEntry{Q(-2.0), Q(1.1), Q(1.2)};
  p.entry[1] = AwbLowBvEntry{0, kOne, kOne};
  p.entry[2] = AwbLowBvEntry{Q(2.0), Q(0.9), Q(0.8)};
  return p;
}

const AwbGain kGain{Q(2.0), kOne, Q(1.5)};

TEST_F(AwbGainFixture, LowBvFactorsByTheExposureBv) {
  AwbLowBvParam p = HandMadeLowBv();
  QmAwbLowBVGainControlInitialize(&p);
  const struct {
    int32_t bv;
    AwbGain out;
  } cases[] = {
      {Q(-3.0), {144178, kOne, 117965}},  // below the first point: 1.1, 1.2
      {Q(-1.0), {137626, kOne, 108135}},  // half-way: 1.05, 1.1 (68813, 72090)
      {Q(1.0), {124518, kOne, 88473}},    // 0.95, 0.9
      {Q(3.0), {117964, kOne, 78642}},    // above the last point: 0.9, 0.8
  };
  for (const auto& c : cases) {
    SetBv(c.bv);
    AwbGain g = kGain;
    EXPECT_EQ(QmAwbLowBVGainControlCalculate(&g), 1);
    EXPECT_EQ(g, c.out) << c.bv;
  }
}

TEST_F(AwbGainFixture, LowBvCountIsClampedToSevenEntries) {
  AwbLowBvParam p{};
  p.count = 1000;
  for (int i = 0; i < 7; ++i) p.entry[i] = AwbLowBvEntry{i * kOne, kOne / 2, kOne / 2};
  // What an eighth entry would be, in the words that are never read.
  p.unread[0] = 8 * kOne;
  p.unread[1] = p.unread[2] = 2 * kOne;
  QmAwbLowBVGainControlInitialize(&p);
  SetBv(7 * kOne);
  AwbGain g = kGain;
  QmAwbLowBVGainControlCalculate(&g);
  EXPECT_EQ(g, (AwbGain{Q(1.0), kOne, Q(0.75)}));
}

TEST_F(AwbGainFixture, LowBvTableWithoutEntriesLeavesTheGain) {
  for (int32_t count : {0, -5}) {
    AwbLowBvParam p = HandMadeLowBv();
    p.count = count;
    QmAwbLowBVGainControlInitialize(&p);
    SetBv(Q(-3.0));
    AwbGain g = kGain;
    QmAwbLowBVGainControlCalculate(&g);
    EXPECT_EQ(g, kGain) << count;
  }
}

TEST_F(AwbGainFixture, FirstBuildLowBvEnds) {
  // Above BV 4.5 the last entry (1.0, 1.0); at -10 and below (1.08, 1.2).
  SetBv(Q(5.0));
  AwbGain g = kGain;
  QmAwbLowBVGainControlCalculate(&g);
  EXPECT_EQ(g, kGain);
  SetBv(Q(-12.0));
  g = kGain;
  QmAwbLowBVGainControlCalculate(&g);
  EXPECT_EQ(g, (AwbGain{141556, kOne, 117965}));
}

TEST_F(AwbGainFixture, ColorTempCorrectionOnlyAround6250KelvinInDimLight) {
  const struct {
    int32_t bv;
    int32_t kelvin;
    AwbGain out;
  } cases[] = {
      {Q(2.0), 6250, {133038, kOne, 96828}},   // full strength: x 1.015, x 0.985
      {Q(1.75), 6250, {132056, kOne, 97566}},  // half strength
      {Q(2.0), 6100, {132056, kOne, 97566}},   // half-way up the factor ramp
      {Q(2.0), 6000, kGain},                   // outside 6050-6450 K
      {Q(2.0), 6450, kGain},
      {Q(3.0), 6250, kGain},  // outside BV 1.6-2.7
      {Q(1.6), 6250, kGain},
  };
  for (const auto& c : cases) {
    SetBv(c.bv);
    QmAwbStatusSetColorTemp(&c.kelvin);
    AwbGain g = kGain;
    EXPECT_EQ(QmAwbGainControlbyColorTemp(&g), 1);
    EXPECT_EQ(g, c.out) << c.bv << " " << c.kelvin;
  }
}

TEST_F(AwbGainFixture, PreferredColorWarmsBrightScenesWithFewCountedBlocks) {
  const struct {
    int32_t bv;
    int32_t count1, count2, count7, count8;
    AwbGain out;
  } cases[] = {
      {Q(3.0), 60, 40, 0, 0, {133038, kOne, 95354}},      // k = 1.0: R +1.5 %, B -3 %
      {Q(2.75), 60, 40, 0, 0, {132054, kOne, 96828}},     // k = 0.5
      {Q(3.0), 300, 45, 290, 65, {131318, kOne, 97935}},  // k = 0.5 x 0.5 x 0.5
      {Q(2.0), 60, 40, 0, 0, kGain},                      // too dark
      {Q(3.0), 400, 60, 0, 0, kGain},                     // 460 blocks in groups 1 and 2
      {Q(3.0), 60, 40, 0, 120, kGain},                    // 120 blocks in group 8
      {Q(3.0), 60, 40, 460, 0, kGain},                    // 460 blocks in group 7
  };
  for (const auto& c : cases) {
    SetBv(c.bv);
    QmAwbStatusSetGroupCount(c.count1, 1);
    QmAwbStatusSetGroupCount(c.count2, 2);
    QmAwbStatusSetGroupCount(c.count7, 7);
    QmAwbStatusSetGroupCount(c.count8, 8);
    AwbGain g = kGain;
    EXPECT_EQ(QmAwbPreferColorGainControl(&g), 1);
    EXPECT_EQ(g, c.out) << c.bv << " " << c.count1 << " " << c.count8 << " " << c.count7;
  }
}

}  // namespace
