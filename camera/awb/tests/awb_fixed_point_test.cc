// The exported Q16 helpers, lookups and the colour angle.
#include <gtest/gtest.h>

#include "awb_fixed_point.h"

namespace {

// Pins the Q16 helpers to exact raw integers, so a change in rounding shows up, and then checks
// the whole-degree angle of points in every quadrant.
TEST(AwbFixedPoint, ExportedHelpers) {
  // 0.5 x 3 raw units is 1.5, which rounds up to 2.
  EXPECT_EQ(QmAwbFixMul(0x8000, 3), 2);
  EXPECT_EQ(QmAwbFixDiv(1, 100), 655);
  EXPECT_EQ(QmAwbFixDiv(0x30000, 0x10000), 0x30000);
  EXPECT_EQ(QmAwbISqrt(15), 3u);
  AwbGain g{0x20000, 0x40000, 0x30000};
  EXPECT_EQ(QmAwbNormalizeGain(&g), 1);
  EXPECT_EQ(g.r, 0x10000);
  EXPECT_EQ(g.b, 0x18000);
  // Normalising left G at 2.0 (0x40000 / 0x20000), so the 1.0 below comes from this call.
  EXPECT_EQ(QmAwbUtilRgbClear(&g), 1);
  EXPECT_EQ(g.g, 0x10000);
  uint8_t bytes[6] = {1, 1, 1, 1, 1, 1};
  QmAwbUtilMemSet(bytes, 0x7F, 5);
  EXPECT_EQ(bytes[4], 0x7F);
  EXPECT_EQ(bytes[5], 1);
  const AwbPoint p[] = {{0, 0}, {10, 100}};
  EXPECT_EQ(QmAwbGetMiddlePointArray(5, p, 2), 50);
  EXPECT_EQ(QmAwbGetMiddlePointArrayFix(5, p, 2), 50);
  const AwbPoint one[] = {{3, 9}};
  EXPECT_EQ(QmAwbGetMiddlePointArray(4, one, 1), 0);
}

// Below the x axis the result is negative for positive x, (10, -10) giving -45, but above 180
// otherwise, (-10, -10) giving 225.
TEST(AwbFixedPoint, Degrees) {
  const struct {
    int32_t x, y, degrees;
  } cases[] = {
      {0, 0, 90},       {1, 0, 0},         {-1, 0, 180},
      {0, -5, 270},     {0, 5, 90},        {10, 10, 45},
      {10, -10, -45},   {-10, 10, 135},    {-10, -10, 225},
      {64, 1, 1},       {100, 36, 20},     {36, 100, 70},
      {100, -36, -20},  {36, -100, -70},   {-100, 36, 160},
      {-36, 100, 110},  {-100, -36, 200},  {-36, -100, 250},
      {640, -230, -20}, {-640, -230, 200}, {0x7FFFFFFF, INT32_MIN, -45},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QmAwbGetXYtoDegree(c.x, c.y), c.degrees) << c.x << "," << c.y;
}

}  // namespace
