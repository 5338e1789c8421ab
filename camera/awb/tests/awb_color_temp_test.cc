// Colour temperature from candidate 14 and the adjust gain, with the first build's table.
#include "awb_color_temp.h"

#include <gtest/gtest.h>

#include "awb_gain_fixture.h"
#include "awb_status.h"

namespace {

constexpr int kCorrected = 14;

class AwbColorTemp : public AwbGainFixture {
 protected:
  // v = adjust R / candidate R - adjust B / candidate B.
  int32_t KelvinFor(int32_t adjustR, int32_t adjustB, const AwbGain& candidate) {
    SetAdjustGain(adjustR, kOne, adjustB);
    QmAwbStatusSetCandidate(&candidate, kCorrected);
    EXPECT_EQ(QmCTCalculateCT(), 1);
    int32_t kelvin = 0;
    QmAwbStatusGetColorTemp(&kelvin);
    return kelvin;
  }
};

const AwbGain kUnity{kOne, kOne, kOne};

TEST_F(AwbColorTemp, InterpolatesBetweenTheEntriesAroundTheAxisValue) {
  const struct {
    int32_t adjustR, adjustB;
    AwbGain candidate;
    int32_t kelvin;
  } cases[] = {
      {Q(0.6), Q(1.1), kUnity, 7500},              // v = -0.5: below the first threshold
      {Q(1.4), Q(0.8), kUnity, 2300},              // v = 0.6: above the last
      {47842, kOne, kUnity, 6500},                 // v = -17694, exactly threshold 1
      {43254, kOne, kUnity, 7500},                 // v = -22282, exactly threshold 0
      {kOne, kOne, kUnity, 4427},                  // v = 0 between 5000 K and 4000 K
      {Q(0.9), kOne, kUnity, 4997},                // v = -6554, just above -6590
      {Q(1.2), kOne, kUnity, 3545},                // v = 0.2 between 4000 K and 2800 K
      {kOne, kOne, {Q(2.0), kOne, Q(1.5)}, 5585},  // v = 0.5 - 0.6667
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KelvinFor(c.adjustR, c.adjustB, c.candidate), c.kelvin)
        << c.adjustR << " " << c.adjustB << " " << c.candidate;
  }
}

TEST_F(AwbColorTemp, CountsOutsideTheTableAreClamped) {
  AwbColorTempTable table{};
  table.count = 1000;  // read as 8
  for (int k = 0; k < kAwbColorTempCapacity; ++k)
    table.entry[k] = AwbColorTempEntry{Q(-0.7 + 0.2 * k), 9000 - 1000 * k};
  ASSERT_EQ(QmColorTempInitialize(&table), 1);
  EXPECT_EQ(KelvinFor(Q(1.4), Q(0.6), kUnity), 2000);  // v = 0.8 above every threshold

  table.count = 0;  // no entries: the first one stands for all
  EXPECT_EQ(KelvinFor(Q(1.4), Q(0.6), kUnity), 9000);
  table.count = -3;
  EXPECT_EQ(KelvinFor(Q(1.4), Q(0.6), kUnity), 9000);
}

TEST_F(AwbColorTemp, WithoutATableTheTemperatureStands) {
  EXPECT_EQ(KelvinFor(kOne, kOne, kUnity), 4427);
  EXPECT_EQ(QmColorTempInitialize(nullptr), 0);
  SetAdjustGain(Q(0.6), kOne, Q(1.1));
  EXPECT_EQ(QmCTCalculateCT(), 0);
  int32_t kelvin = 0;
  QmAwbStatusGetColorTemp(&kelvin);
  EXPECT_EQ(kelvin, 4427);
  EXPECT_EQ(QmColorTempInitialize(GetQmCTParameter()), 1);
  EXPECT_EQ(KelvinFor(Q(0.6), Q(1.1), kUnity), 7500);
}

}  // namespace
