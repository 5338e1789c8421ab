// Grey world and shades of grey on hand-made blocks.
#include <math.h>

#include <gtest/gtest.h>

#include "estimators.h"

namespace {

AwbBlockStat Block(int r, int g, int b) { return {r << 16, g << 16, b << 16, 0}; }

TEST(Estimators, GreyWorldIsTheMean) {
  const AwbBlockStat blocks[3] = {Block(100, 200, 50), Block(300, 100, 50), Block(200, 300, 200)};
  double out[3];
  awbsim::MinkowskiIlluminant(blocks, 3, 1.0, out);
  EXPECT_DOUBLE_EQ(out[0], 200.0);
  EXPECT_DOUBLE_EQ(out[1], 200.0);
  EXPECT_DOUBLE_EQ(out[2], 100.0);
}

TEST(Estimators, ShadesOfGreyLeansToTheBrightest) {
  const AwbBlockStat blocks[2] = {Block(0, 64, 1), Block(64, 0, 1)};
  double out[3];
  awbsim::MinkowskiIlluminant(blocks, 2, 6.0, out);
  const double want = 64.0 * pow(0.5, 1.0 / 6.0);  // ((64^6 + 0) / 2)^(1/6)
  EXPECT_NEAR(out[0], want, 1e-9);
  EXPECT_NEAR(out[1], want, 1e-9);
  EXPECT_NEAR(out[2], 1.0, 1e-12);
  awbsim::MinkowskiIlluminant(blocks, 0, 6.0, out);
  EXPECT_EQ(out[0], 0.0);
}

}  // namespace
