// Hand-made group, division and gain-limit tuning, and helpers that fill the group accumulators.
#ifndef CAMERA_AWB_TESTS_AWB_GROUP_FIXTURE_H
#define CAMERA_AWB_TESTS_AWB_GROUP_FIXTURE_H

#include "awb_design_data.h"
#include "awb_gain_correction.h"
#include "awb_gain_fixture.h"
#include "awb_group.h"
#include "awb_status.h"

// Gives group tests known tuning and empty accumulators, so expected gains can be worked out by
// hand. SetUp runs the base setup first, fills the three tuning members, passes their addresses to
// the library, then sets BV and clears the group sums. Tests can edit the members afterwards and
// see the effect without initialising again, so the members must stay alive while the library
// runs. AddBlocks feeds the sums, and Candidate reads back the slots that the weighting step
// fills.
class AwbGroupFixture : public AwbGainFixture {
 protected:
  void SetUp() override {
    AwbGainFixture::SetUp();
    group_ = MakeGroup();
    division_ = AwbDivisionParam{};
    // Green correction multiplies a base gain by 1 - (1 - target) x q: with q = 0.125, red 1.0
    // becomes 0.99125, while the target of 1.0 leaves G alone.
    division_.greenTarget[0] = Q(0.93);
    division_.greenTarget[1] = kOne;
    division_.greenTarget[2] = Q(0.7);
    // Both ranges ramp from 0 to 1: 9 blocks give (9 - 2) / 14 = 0.5, and luminance 125 gives 15 /
    // 30 = 0.5.
    division_.greenCountLow = 2;
    division_.greenCountHigh = 16;
    division_.greenAverageLumLow = 110;
    division_.greenAverageLumHigh = 140;
    limits_ = MakeWideLimits();
    QmAwbGroupInitialize(&group_);
    QmAwbDivisionInitialize_to_Group(&division_);
    QmAwbGainLimitInitialize(&limits_);
    SetBv(Q(5.5));  // default gain (1.75, 1.0, 1.75)
    QmAwbStatusGroupClear();
  }

  // n blocks of one colour into group g, each with a mean-ratio term and a BV weight.
  void AddBlocks(int32_t g, int n, int32_t r, int32_t gr, int32_t b, int32_t ratio = 0,
                 int32_t bvWeight = kOne) {
    const int32_t rgb[3] = {r, gr, b};
    for (int i = 0; i < n; ++i) {
      QmAwbStatusRGBSumAddition(g, rgb, ratio);
      // Repeating one weight for every block keeps the group's average at exactly that weight.
      QmAwbStatusSetGroupRatio(bvWeight, g);
    }
  }

  AwbGain Candidate(int i) {
    AwbGain c;
    QmAwbStatusGetCandidate(&c, i);
    return c;
  }

  AwbGroupParam group_;
  AwbDivisionParam division_;
  AwbGainLimitParam limits_;

 private:
  static AwbGroupParam MakeGroup() {
    AwbGroupParam p{};
    p.defaultR1 = Q(2.0);
    p.defaultR2 = Q(1.5);
    p.defaultB1 = Q(1.5);
    p.defaultB2 = Q(2.0);
    p.defaultRCount = p.defaultBCount = 2;
    p.defaultRBv1 = p.defaultBBv1 = Q(4.0);
    p.defaultRBv2 = p.defaultBBv2 = Q(7.0);
    const double base[11][3] = {{0, 0, 0},       {1.0, 1.0, 0.9},   {1.0, 1.0, 0.95},
                                {1.1, 1.0, 0.9}, {1.05, 1.0, 0.95}, {1.2, 1.0, 0.8},
                                {1.4, 1.0, 0.6}, {0.8, 1.0, 0.7},   {0.75, 1.0, 1.5},
                                {0, 0, 0},       {1.3, 1.0, 0.8}};
    for (int g = 0; g < 11; ++g)
      p.baseGain[g] = AwbGain{Q(base[g][0]), Q(base[g][1]), Q(base[g][2])};
    // Groups whose table stays empty get table weight 1.0; group 2 ramps, giving 0.75 at BV 2.0.
    p.weight[2] = AwbTable<5>{2, {{0, Q(0.5)}, {Q(4.0), kOne}}};
    const AwbTable<5> byShare{2, {{0, kOne}, {kOne, Q(0.5)}}};
    const AwbTable<5> byBv{2, {{0, Q(0.8)}, {Q(10.0), Q(0.8)}}};
    p.pullShare7 = p.pullShare8 = p.pullShare10 = byShare;
    p.pullBv7 = p.pullBv8 = p.pullBv10 = byBv;
    p.smallestShare = 327;
    p.daylightMix = AwbTable<5>{2, {{0, Q(0.1)}, {Q(10.0), Q(0.1)}}};
    return p;
  }

  // A pentagon around every gain of these tests, and no low-temperature compression.
  static AwbGainLimitParam MakeWideLimits() {
    AwbGainLimitParam p{};
    p.coefficient = AwbTable<7>{1, {{0, 0}}};
    const AwbPoint pentagon[5] = {{Q(0.25), Q(8.0)},
                                  {Q(8.0), Q(8.0)},
                                  {Q(8.0), Q(0.25)},
                                  {Q(0.25), Q(0.25)},
                                  {Q(0.125), Q(4.0)}};
    for (int i = 0; i < 5; ++i) p.pentagonP[i] = p.pentagonQ[i] = pentagon[i];
    p.lowTemp5Limit = p.lowTemp6Limit = p.lowTempLimit = Q(8.0);
    p.lowTemp5Slope = p.lowTemp6Slope = p.lowTempSlope = kOne;
    return p;
  }
};

#endif
