// Scalar Q16 helpers of the colour-matrix library: multiply, reciprocal, divide, square root.
#include <math.h>

#include <gtest/gtest.h>

#include "accm_api.h"
#include "accm_sqrt_table.h"

namespace {

TEST(AccmFixed, MulAndDivideAsTheWhiteBalanceHelpers) {
  EXPECT_EQ(QmAccmFixMul(0x10000, 12345), 12345);
  EXPECT_EQ(QmAccmFixMul(0x8000, 3), 2);
  EXPECT_EQ(QmAccmFixDiv(0x30000, 0x10000), 0x30000);
  EXPECT_EQ(QmAccmFixDiv(0x10000, 0x20000), 0x8000);
  EXPECT_EQ(QmAccmFixDiv(1, 100), 655);
  EXPECT_EQ(QmAccmFixInv(0x20000), 0x8000);
  EXPECT_EQ(QmAccmFixInv(-0x20000), -0x8000);
  // The reciprocal alone is the divide's last multiply left out.
  EXPECT_EQ(QmAccmFixDiv(0x50000, 0x30000), QmAccmFixMul(0x50000, QmAccmFixInv(0x30000)));
}

TEST(AccmFixed, SquareRootSeedTable) {
  EXPECT_EQ(kSqrtTable[0], 0);
  EXPECT_EQ(kSqrtTable[1], 2097152);
  EXPECT_EQ(kSqrtTable[5], 937874);
  EXPECT_EQ(kSqrtTable[256], 131072);
  EXPECT_EQ(kSqrtTable[1024], 65536);
  for (int i = 1; i < kSqrtTableSize; ++i) {
    const uint64_t y = static_cast<uint64_t>(kSqrtTable[i]);
    ASSERT_LE(y * y * i, uint64_t{1} << 42) << i;
    ASSERT_GT((y + 1) * (y + 1) * i, uint64_t{1} << 42) << i;
  }
}

TEST(AccmFixed, SquareRootExactCases) {
  struct Case {
    int32_t in;
    int32_t out;
  };
  // Worked by hand through the normalisation: 1.0 and 4.0 are exact, 2.0
  // takes the short path (low bits zero) with its 12-bit reciprocal.
  const Case cases[] = {
      {0, 0}, {0x10000, 0x10000}, {0x40000, 0x20000}, {-0x40000, 0x20000}, {0x20000, 92672},
  };
  for (const Case& c : cases) EXPECT_EQ(QmAccmFixSqrt(c.in), c.out) << c.in;
  EXPECT_EQ(QmAccmFixSqrt(INT32_MIN), QmAccmFixSqrt(INT32_MAX));
}

TEST(AccmFixed, SquareRootCloseToTheRealRoot) {
  const int32_t values[] = {1,       3,          100,        0x8000,     0x10001,    0x2FFFF,
                            1000000, 0x00FFFFFF, 0x01000001, 0x0ABCDEF1, 0x3FFFFFFF, INT32_MAX};
  for (int32_t v : values) {
    const double want = sqrt(static_cast<double>(v) * 65536.0);
    const double got = QmAccmFixSqrt(v);
    EXPECT_NEAR(got, want, want * 5e-4 + 2.0) << v;
  }
}

}  // namespace
