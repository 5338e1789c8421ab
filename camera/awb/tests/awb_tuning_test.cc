// The first build's tuning tables: every fixed value in place, the derived degree map in step with
// the sectors.
#include <gtest/gtest.h>

#include "awb_lifecycle.h"

namespace {

// Pins the linked tuning constants to literal numbers. The tests only read the global tables, so
// they need no set-up and can run in any order. Expected fractions are written as raw Q16 integers
// instead of going through the table's own conversion, so a change in rounding fails here just as
// a changed value does. Where a curve is left open to tuning, only its end points or the range of
// its point count are checked.
constexpr int32_t kOne = 0x10000;
const AwbDesignData& D = gstAwbDesignData;

// Q16 values are truncated, not rounded: 2.331 x 65536 = 152764.4 is stored as 152764, and 0.9 as
// 58982. The two speed-light checks rely on that sub-block staying zero.
TEST(AwbTuning, PresetManualAndFilters) {
  EXPECT_EQ(D.preset.baseGain.r, 0x1DE48);
  EXPECT_EQ(D.preset.baseGain.b, 0x16A84);
  EXPECT_EQ(D.preset.adjustGLow, 0xF333);
  EXPECT_EQ(D.preset.adjustGHigh, 0x10CCC);
  EXPECT_EQ(D.preset.adjustRLow, 0x8000);
  EXPECT_EQ(D.preset.adjustBHigh, 0x18000);
  EXPECT_EQ(D.manual0[0].b, 152764);  // 2.331
  EXPECT_EQ(D.manual0[2].r, 117047);  // 1.786
  EXPECT_EQ(D.manual0[4].b, 90046);   // 1.374
  EXPECT_EQ(D.manual0[9].r, kOne);
  EXPECT_EQ(D.manual1[3].b, kOne);
  EXPECT_EQ(D.lpfLiveView.gainSpeed2, 0x4000);
  EXPECT_EQ(D.lpfLiveView.bvSpeed2, 58982);
  EXPECT_EQ(D.lpfLiveView.bvSpeed1, 26214);
  EXPECT_EQ(D.lpfMovie.gainSpeed1, 1966);
  EXPECT_EQ(D.lpfMovie.bvSpeed2, 13107);
  EXPECT_EQ(D.lpfMovie.bvSwitch, 0);
  EXPECT_EQ(D.speedLight.switch4, 0);
  EXPECT_EQ(D.speedLight.tableD.count, 0);
}

TEST(AwbTuning, ZonesAndDegreeMap) {
  const int32_t sectors[9][2] = {{-17, 14},  {14, 51},   {51, 132},  {132, 160}, {160, 170},
                                 {170, 177}, {177, 184}, {184, 194}, {194, -17}};
  for (int z = 0; z < 9; ++z) {
    EXPECT_EQ(D.zone.sector[z][0], sectors[z][0]);
    EXPECT_EQ(D.zone.sector[z][1], sectors[z][1]);
  }
  // A sector's upper bound is exclusive, so degree 14 belongs to zone 1. Zone 0 runs from -17 to
  // 14 and needs two runs here: 0-13 and, after adding 360, 343-359. Together the ten runs cover
  // each degree from 0 to 359 once.
  const struct {
    int from, to, zone;
  } runs[] = {{0, 13, 0},    {14, 50, 1},   {51, 131, 2},  {132, 159, 3}, {160, 169, 4},
              {170, 176, 5}, {177, 183, 6}, {184, 193, 7}, {194, 342, 8}, {343, 359, 0}};
  for (const auto& r : runs)
    for (int d = r.from; d <= r.to; ++d) EXPECT_EQ(D.zone.degreeMap[d], r.zone) << d;
  EXPECT_EQ(D.zone.boxScale.count, 2);
  EXPECT_EQ(D.zone.boxScale.points[0].x, -0x20000);
  EXPECT_EQ(D.zone.boxScale.points[0].y, 128);
  EXPECT_EQ(D.zone.boxScale.points[1].y, 256);
  // Fixed end points of the box bounds.
  const AwbTable<5>* bounds[4] = {&D.zone.boxBlueLow, &D.zone.boxBlueHigh, &D.zone.boxGreenLow,
                                  &D.zone.boxGreenHigh};
  const int32_t ends[4][2] = {{-6, -7}, {8, 10}, {-4, -3}, {2, 6}};
  for (int i = 0; i < 4; ++i) {
    const AwbTable<5>& t = *bounds[i];
    // ASSERT instead of EXPECT, because points[count - 1] below would read outside the five-point
    // array if the count were 0 or above 5.
    ASSERT_GE(t.count, 2);
    ASSERT_LE(t.count, 5);
    // -117964 is -1.8 x 65536 truncated towards zero, and 471859 is 7.2. The y values are plain
    // box units, not Q16.
    EXPECT_EQ(t.points[0].x, -117964);
    EXPECT_EQ(t.points[0].y, ends[i][0]);
    EXPECT_EQ(t.points[t.count - 1].x, 471859);
    EXPECT_EQ(t.points[t.count - 1].y, ends[i][1]);
  }
}

TEST(AwbTuning, DivisionValues) {
  const AwbDivisionParam& p = D.division;
  EXPECT_EQ(p.middleLumFactor.points[0].y, 0xC000);
  EXPECT_EQ(p.middleLumFactor.points[3].y, 111411);
  // Luminances such as this 500 are plain numbers, while the factors and spans around them are
  // Q16.
  EXPECT_EQ(p.middleLum.points[2].y, 500);
  EXPECT_EQ(p.middleChromaFactor.points[3].y, 0x40000);
  EXPECT_EQ(p.middleSpan, 72089);
  EXPECT_EQ(p.darkSpan, 68812);
  EXPECT_EQ(p.darkLum.points[1].x, 668467);
  EXPECT_EQ(p.skyStrength.points[3].y, 31457);
  EXPECT_EQ(p.skyLumLow, 175);
  EXPECT_EQ(p.skyLumHigh, 600);
  EXPECT_EQ(p.greenLumLow, 45);
  EXPECT_EQ(p.greenLumHigh, 165);
  EXPECT_EQ(p.greenTarget[0], 60948);
  EXPECT_EQ(p.greenTarget[2], 45875);
  EXPECT_EQ(p.greenCountHigh, 16);
  EXPECT_EQ(p.greenAverageLumHigh, 140);
  const int32_t high[10] = {800, 2000, 2700, 2500, 2100, 1500, 750, 510, 380, 950};
  for (int z = 0; z < 10; ++z) {
    EXPECT_EQ(p.highLum[z], high[z]);
    // 1.02 and 0.98 in Q16, a margin of 2 % either side: around a threshold of 500 it reaches from
    // about 490 to 510.
    EXPECT_EQ(p.margin[z][0], 66846);
    EXPECT_EQ(p.margin[z][1], 64225);
  }
  const AwbTable<5>& zone0 = p.lowLum[0];
  EXPECT_EQ(zone0.points[0].y, 450);
  EXPECT_EQ(zone0.points[zone0.count - 1].y, 700);
  const AwbTable<5>& zone9 = p.lowLum[9];
  EXPECT_EQ(zone9.points[0].x, -85196);
  EXPECT_EQ(zone9.points[zone9.count - 1].y, 50);
}

// Expands each string to one group number per level and compares all three maps. In the bright row
// of zone 6, "000000933333", levels 0-5 go to group 0, level 6 to group 9 and levels 7-11 to group
// 3.
TEST(AwbTuning, GroupMaps) {
  // One string per zone, one hex digit per level 0-11.
  const char* middle[10] = {"222222222222", "222222222222", "222222222222", "222222222222",
                            "222222222222", "333333333333", "999999666666", "aaaaaa666666",
                            "999999999999", "111111111111"};
  const char* bright[10] = {"111111122222", "111111122222", "111111122222", "111111111111",
                            "222222111111", "333333311111", "000000933333", "000000999999",
                            "000009999999", "999999999999"};
  const char* dark[10] = {"888888888888", "000000000000", "000777777770", "777777777770",
                          "777777777770", "000000999999", "000000999999", "000009999999",
                          "999999999999", "999999999999"};
  // Hex digits keep one character per level even for group 10, which is written 'a'.
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (int z = 0; z < 10; ++z) {
    for (int l = 0; l < 12; ++l) {
      EXPECT_EQ(D.division.middleMap[z][l], digit(middle[z][l])) << z << "/" << l;
      EXPECT_EQ(D.division.brightMap[z][l], digit(bright[z][l])) << z << "/" << l;
      EXPECT_EQ(D.division.darkMap[z][l], digit(dark[z][l])) << z << "/" << l;
    }
  }
}

TEST(AwbTuning, GroupGainLimitLowBvAndSmallTables) {
  const AwbGroupParam& g = D.group;
  EXPECT_EQ(g.defaultR1, 124518);
  EXPECT_EQ(g.defaultB2, 96993);
  EXPECT_EQ(g.defaultRBv2, 0x70000);
  EXPECT_EQ(g.limitPosition[1], 13107);
  EXPECT_EQ(g.limitPosition[6], 471859);
  EXPECT_EQ(g.baseGain[8].b, 93061);
  EXPECT_EQ(g.baseGain[9].g, 0);
  EXPECT_EQ(g.baseGain[10].r, 85196);
  EXPECT_EQ(g.weight[1].count, 5);
  // Group 9 collects discarded blocks, so its weight curve has no points and its base gain is
  // zero, green included.
  EXPECT_EQ(g.weight[9].count, 0);
  EXPECT_EQ(g.weight[0].points[0].y, 655);
  EXPECT_EQ(g.weight[0].points[g.weight[0].count - 1].y, 11141);
  EXPECT_EQ(g.pullBv10.points[0].x, -183500);
  EXPECT_EQ(g.pullShare8.points[4].y, 0x8000);
  EXPECT_EQ(g.smallestShare, 327);
  EXPECT_EQ(g.daylightMix.points[4].y, 9830);
  const AwbGainLimitParam& l = D.gainLimit;
  EXPECT_EQ(l.coefficient.count, 7);
  EXPECT_EQ(l.coefficient.points[1].y, 18350);
  EXPECT_EQ(l.pentagonQ[2].x, 154009);
  EXPECT_EQ(l.pentagonP[0].y, 179568);
  EXPECT_EQ(l.lowTempLimit, 190054);
  EXPECT_EQ(l.lowTemp5Slope, 48496);
  EXPECT_EQ(D.lowBv.count, 7);
  EXPECT_EQ(D.lowBv.entry[0].b, 78643);
  EXPECT_EQ(D.lowBv.entry[4].b, 63897);
  EXPECT_EQ(gstFlashAwbDesignData.minFlashGain, 0xCCC);
  EXPECT_EQ(gstFlashAwbDesignData.bvLow, -98304);
  EXPECT_EQ(gstFlashAwbDesignData.colorFactor[2], 60293);
  EXPECT_EQ(gstColorTempTable.count, 6);
  // Thresholds are signed and rise while the kelvin values fall.
  EXPECT_EQ(gstColorTempTable.entry[2].threshold, -6590);
  EXPECT_EQ(gstColorTempTable.entry[3].kelvin, 4000);
}

}  // namespace
