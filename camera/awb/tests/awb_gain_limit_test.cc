// Gain limit onto the pentagon, its line and crossing steps, and the low-temperature limit.
#include <gtest/gtest.h>

#include "awb_design_data.h"
#include "awb_gain_correction.h"
#include "awb_gain_fixture.h"

namespace {

// A pentagon with easy corners; Q is P moved 1.0 to the right, and the
// coefficient runs from 0 at position 0 to 1.0 at position 1.0.
AwbGainLimitParam HandMadeLimits() {
  AwbGainLimitParam p{};
  p.coefficient.count = 2;
  p.coefficient.points[0] = AwbPoint{0, 0};
  p.coefficient.points[1] = AwbPoint{kOne, kOne};
  const AwbPoint pentagon[5] = {
      {Q(1.0), Q(3.0)}, {Q(3.0), Q(3.0)}, {Q(3.5), Q(1.0)}, {Q(1.0), Q(1.0)}, {Q(0.5), Q(2.0)}};
  for (int i = 0; i < 5; ++i) {
    p.pentagonP[i] = pentagon[i];
    p.pentagonQ[i] = AwbPoint{pentagon[i].x + kOne, pentagon[i].y};
  }
  p.lowTemp5Limit = Q(2.0);
  p.lowTemp5Slope = Q(0.5);
  p.lowTemp6Limit = Q(1.5);
  p.lowTemp6Slope = Q(0.25);
  p.lowTempLimit = Q(3.0);
  p.lowTempSlope = Q(0.75);
  return p;
}

class AwbGainLimit : public AwbGainFixture {
 protected:
  void SetUp() override {
    AwbGainFixture::SetUp();
    limits_ = HandMadeLimits();
    QmAwbGainLimitInitialize(&limits_);
  }
  AwbGainLimitParam limits_;
};

struct LimitCase {
  int32_t position;
  AwbGain in;
  int clamped;
  AwbGain out;
};

// Expected crossings worked out from the pentagon: the centre is (2.0, 2.0) for P;
// the long-division reciprocal truncates, so sloped edges land a few units short.
constexpr LimitCase kHandMadeCases[] = {
    // Right edge (3, 3)-(3.5, 1) at (3.2, 2.2).
    {-kOne, {Q(5.0), kOne, Q(2.5)}, 1, {209700, kOne, 144169}},
    // Lower-left edge (1, 1)-(0.5, 2) at (0.6875, 1.625), exact.
    {-kOne, {Q(0.25), kOne, Q(1.5)}, 1, {45056, kOne, 106496}},
    // Top edge at (2.25, 3.0); G is never touched.
    {-kOne, {Q(2.5), 0x12345, Q(4.0)}, 1, {147456, 0x12345, 196608}},
    // The centre itself: no ray.
    {-kOne, {Q(2.0), kOne, Q(2.0)}, 0, {Q(2.0), kOne, Q(2.0)}},
    // Inside: the crossing lies beyond the gain.
    {-kOne, {Q(2.2), kOne, Q(2.3)}, 0, {Q(2.2), kOne, Q(2.3)}},
    // On the top edge: the crossing is the gain itself, where the ray's box
    // only touches the edge's.
    {-kOne, {Q(2.5), kOne, Q(3.0)}, 1, {Q(2.5), kOne, Q(3.0)}},
    // On the bottom edge: the truncated reciprocal puts the crossing one unit
    // below 1.0, outside both boxes, so the gain stays.
    {-kOne, {Q(2.0), kOne, Q(1.0)}, 0, {Q(2.0), kOne, Q(1.0)}},
    // Coefficient 1.0: pentagon Q, centre (3.0, 2.0), top edge at (3.25, 3.0).
    {2 * kOne, {Q(3.5), kOne, Q(4.0)}, 1, {Q(3.25), kOne, Q(3.0)}},
    {2 * kOne, {Q(3.25), kOne, Q(3.0)}, 1, {Q(3.25), kOne, Q(3.0)}},
    // Coefficient 0.5: half-way pentagon, top edge at (2.75, 3.0).
    {kOne / 2, {Q(3.0), kOne, Q(4.0)}, 1, {Q(2.75), kOne, Q(3.0)}},
};

void ExpectHandMadeCases() {
  for (const auto& c : kHandMadeCases) {
    AwbGain g = c.in;
    EXPECT_EQ(QmAwbGainLimitControl(&g, c.position), c.clamped) << c.in;
    EXPECT_EQ(g, c.out) << c.in;
  }
}

TEST_F(AwbGainLimit, MovesGainsOutsideOntoTheCrossedEdgeOnly) { ExpectHandMadeCases(); }

// Every coefficient of the cases was last used with another table (its pentagon
// moved, or the coefficients reversed): the gains must still be those worked
// out for this table alone.
TEST_F(AwbGainLimit, InitialisingAgainForgetsTheOldTablesPentagons) {
  AwbGainLimitParam shifted = limits_;
  for (AwbPoint& v : shifted.pentagonP) v = AwbPoint{v.x + kOne / 2, v.y - kOne / 4};
  for (AwbPoint& v : shifted.pentagonQ) v = AwbPoint{v.x - kOne / 4, v.y + kOne / 2};
  AwbGainLimitParam reversed = limits_;
  reversed.coefficient.points[0] = AwbPoint{0, kOne};
  reversed.coefficient.points[1] = AwbPoint{kOne, 0};
  for (const AwbGainLimitParam* other : {&shifted, &reversed}) {
    QmAwbGainLimitInitialize(other);
    int moved = 0;
    for (const auto& c : kHandMadeCases) {
      AwbGain g = c.in;
      QmAwbGainLimitControl(&g, c.position);
      moved += g != c.out;
    }
    EXPECT_GT(moved, 0);  // the other table was used, not this one's shapes
    QmAwbGainLimitInitialize(&limits_);
    ExpectHandMadeCases();
  }
}

TEST_F(AwbGainLimit, CoefficientIsTheFixedLookupOfThePosition) {
  EXPECT_EQ(QmAwbGainLimitCalcLineCoeff(-5 * kOne), 0);
  EXPECT_EQ(QmAwbGainLimitCalcLineCoeff(kOne / 4), kOne / 4);
  EXPECT_EQ(QmAwbGainLimitCalcLineCoeff(7 * kOne), kOne);
}

TEST_F(AwbGainLimit, PentagonFollowsTheAdjustRatios) {
  // aR = 1.2 (78643), aB = 0.8 (52428): the top-edge case of P, scaled.
  SetAdjustGain(Q(1.2), kOne, Q(0.8));
  QmAwbGainLimitInitialize(&limits_);
  AwbGain g{Q(3.0), kOne, Q(3.2)};
  EXPECT_EQ(QmAwbGainLimitControl(&g, -kOne), 1);
  EXPECT_EQ(g, (AwbGain{176942, kOne, 157280}));
}

TEST_F(AwbGainLimit, CountOfTheCoefficientTableIsClamped) {
  // Seven real points; a count of 1000 must not read the pentagons as points.
  limits_.coefficient.count = 1000;
  for (int i = 0; i < 7; ++i) limits_.coefficient.points[i] = AwbPoint{i * kOne, i * 1000};
  QmAwbGainLimitInitialize(&limits_);
  EXPECT_EQ(QmAwbGainLimitCalcLineCoeff(50 * kOne), 6000);
}

TEST_F(AwbGainFixture, FirstBuildCoefficientsByPosition) {
  const struct {
    int32_t position, coefficient;
  } cases[] = {
      {Q(-2.0), 0},    {Q(0.1), 9175},   // half-way from -0.8 to 1.0: 0.14
      {Q(1.0), 18350}, {Q(4.2), 42896},  // 0.54 + 1.2 / 2.2 x 0.21
      {Q(8.2), kOne},  {Q(10.0), kOne},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QmAwbGainLimitCalcLineCoeff(c.position), c.coefficient) << c.position;
}

// Position 8.2 and above: pentagon Q; centre (1.925, 1.45) from the truncated
// vertices (2.15, 1.65) and (1.7, 1.25); the ray to the right meets edge
// (2.15, 1.65)-(2.35, 1.07) near R = 2.219.
constexpr AwbGain kFirstBuildClampedAt9{145263, kOne, 95487};

AwbGain FirstBuildLimitedAt9() {
  AwbGain g{Q(4.0), kOne, Q(1.5)};
  EXPECT_EQ(QmAwbGainLimitControl(&g, Q(9.0)), 1);
  return g;
}

TEST_F(AwbGainLimit, FirstBuildGainOutsideIsClampedToPentagonQ) {
  QmAwbGainLimitInitialize(&gstAwbDesignData.gainLimit);
  EXPECT_EQ(FirstBuildLimitedAt9(), kFirstBuildClampedAt9);
}

TEST_F(AwbGainFixture, FirstBuildPentagonUsedUnderAnotherAdjustGainIsScaledAgain) {
  // Setting the preset gain initialises the limit again: pentagon Q, used first
  // scaled by aR = 1.2 and aB = 0.8, must then give the unscaled crossing.
  SetAdjustGain(Q(1.2), kOne, Q(0.8));
  EXPECT_NE(FirstBuildLimitedAt9(), kFirstBuildClampedAt9);
  SetAdjustGain(kOne, kOne, kOne);
  EXPECT_EQ(FirstBuildLimitedAt9(), kFirstBuildClampedAt9);
}

TEST(AwbGainLimitLine, ThroughTwoPointsOrDegenerate) {
  const struct {
    AwbPoint a, b;
    int ok;
    AwbLine line;
  } cases[] = {
      // -x - 2y + 5 = 0.
      {{Q(1.0), Q(2.0)}, {Q(3.0), Q(1.0)}, 1, {-kOne, -2 * kOne, 5 * kOne}},
      // 181 raw apart in both: the rounded squares are 0.
      {{0, 0}, {181, 181}, 0, {0, 0, 0}},
      {{0, 0}, {182, 0}, 1, {0, -182, 0}},
      {{Q(2.0), Q(2.0)}, {Q(2.0), Q(2.0)}, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    AwbLine l{7, 7, 7};
    EXPECT_EQ(QmAwbGainLimitLine(&l, &c.a, &c.b), c.ok);
    EXPECT_EQ(l.a, c.line.a);
    EXPECT_EQ(l.b, c.line.b);
    EXPECT_EQ(l.c, c.line.c);
  }
}

TEST(AwbGainLimitCross, LongDivisionReciprocalAndItsSaturation) {
  // y = 0 against A2 * x - 3 = 0 (raw A2): x = 3 / A2 where 1/det fits.
  const AwbLine horizontal{0, kOne, 0};
  const AwbPoint lo{0, 0};
  const AwbPoint hi{Q(2.0), Q(2.0)};
  const struct {
    int32_t a2;
    int crosses;
    int32_t x;
  } cases[] = {
      {4, 1, 49152},                    // 1/det = 2^30 exactly: 0.75
      {3, 1, kOne},                     // 0x55555555
      {-3, 0, -kOne}, {2, 0, -98304},   // the quotient reaches the top bit: 0x80000000
      {1, 0, -98304}, {-1, 0, -98304},  // the saturated value keeps its sign
  };
  for (const auto& c : cases) {
    const AwbLine other{c.a2, 0, -3};
    AwbPoint x{7, 7};
    EXPECT_EQ(QmAwbGainLimitCross(&horizontal, &lo, &hi, &other, &lo, &hi, &x), c.crosses) << c.a2;
    EXPECT_EQ(x.x, c.x) << c.a2;
    EXPECT_EQ(x.y, 0) << c.a2;
  }
  const AwbLine parallel{0, 2 * kOne, kOne};
  AwbPoint x{7, 7};
  EXPECT_EQ(QmAwbGainLimitCross(&horizontal, &lo, &hi, &parallel, &lo, &hi, &x), 0);
  EXPECT_EQ(x.x, 0);
  EXPECT_EQ(x.y, 0);
}

TEST(AwbGainLimitInBox, ComparesIn256ths) {
  const AwbPoint a{0x10000, 0x10000};
  const AwbPoint b{0x20000, 0x20000};
  const struct {
    AwbPoint x;
    int inside;
  } cases[] = {
      {{0x200FF, 0x18000}, 1}, {{0x20100, 0x18000}, 0}, {{0x10000, 0x10000}, 1},
      {{0xFFFF, 0x18000}, 0},  {{0x18000, 0x200FF}, 1}, {{0x18000, 0x0FF00}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QmAwbGainLimitInBox(&c.x, &a, &b), c.inside) << c.x.x << ", " << c.x.y;
    EXPECT_EQ(QmAwbGainLimitInBox(&c.x, &b, &a), c.inside) << c.x.x << ", " << c.x.y;
  }
}

TEST_F(AwbGainLimit, LowTemperatureLimitCompressesBlueAboveTheLimitOfItsType) {
  const struct {
    int32_t type;
    int32_t b;
    int32_t expected;
  } cases[] = {
      {5, Q(4.0), Q(3.0)},    // 2.0 + 2.0 x 0.5
      {6, Q(4.0), Q(2.125)},  // 1.5 + 2.5 x 0.25
      {11, Q(4.0), Q(3.75)},  // 3.0 + 1.0 x 0.75
      {0, Q(4.0), Q(3.75)},   // every other type
      {5, Q(2.0), Q(2.0)},    // at the limit: unchanged
      {6, Q(1.0), Q(1.0)},    // below: unchanged
  };
  for (const auto& c : cases) {
    AwbGain g{0x15555, 0x10101, c.b};
    EXPECT_EQ(QmAwbLowTempGainControl(&g, c.type), 1);
    EXPECT_EQ(g, (AwbGain{0x15555, 0x10101, c.expected})) << c.type;
  }
}

TEST_F(AwbGainLimit, LowTemperatureLimitScalesWithTheBlueAdjustRatio) {
  SetAdjustGain(kOne, kOne, Q(1.25));
  QmAwbGainLimitInitialize(&limits_);
  AwbGain g{kOne, kOne, Q(4.0)};
  QmAwbLowTempGainControl(&g, 5);
  EXPECT_EQ(g.b, Q(3.25));  // limit 2.5, then 2.5 + 1.5 x 0.5
}

TEST_F(AwbGainFixture, FirstBuildLowTemperatureLimitAtTwiceTheLimit) {
  // Other types: 2.9 (190054) and slope 0.9 (58982): limit x (1 + slope).
  AwbGain g{kOne, kOne, 2 * 190054};
  QmAwbLowTempGainControl(&g, 11);
  EXPECT_EQ(g.b, 361101);
}

}  // namespace
