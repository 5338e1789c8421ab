/*
 * Checks the filter routines by feeding them known signals and comparing the results with
 * closed-form values. The state structs belong to the caller: a test sets the tap, section or
 * block counts, runs the init function, then filters one sample per call and reads either the
 * return value or the state. The four low-pass tables share one parameterised fixture, which
 * examines them once through their frequency response and once by running them. The ring-based
 * filter takes the sample number as well, because that number locates the newest slot.
 */
#include "filters.h"

#include <gtest/gtest.h>
#include <math.h>

#include <complex>

#include "channel.h"
#include "motion.h"

namespace {

// Section and tap counts must be set before use, because the init functions leave them alone.
// Three taps per section match the tables, which hold three coefficients per section.
sos_state BiquadPair() {
  sos_state s = {};
  s.nsections = 2;
  for (iir_state& sec : s.section) sec.ntaps = 3;
  return s;
}

TEST(IirFilter, IdentityCoefficientsReturnTheInput) {
  const float b[3] = {1, 0, 0}, a[3] = {1, 0, 0};
  iir_state s = {};
  s.ntaps = 3;
  iir_filter_init(&s, 7.0f);
  // Exact equality is possible because only b[0] = 1 contributes and every history term is
  // multiplied by 0. Five samples move the position around three slots, so it ends at 5 mod 3 = 2.
  for (float v : {1.5f, -2.25f, 1e6f, 0.0f, 3.0f}) EXPECT_EQ(iir_filter(v, b, a, &s), v);
  EXPECT_EQ(s.pos, 2);
}

TEST(IirFilter, InitSetsInputsClearsOutputsKeepsPosition) {
  // Every field starts nonzero, so a cleared output and a kept position can be told apart from an
  // untouched or zeroed struct.
  iir_state s = {{1, 2, 3}, {4, 5, 6}, 2, 3};
  iir_filter_init(&s, 0.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.x[i], 0.5f);
    EXPECT_EQ(s.y[i], 0.0f);
  }
  EXPECT_EQ(s.pos, 2);
}

TEST(SosFilter, NoSectionsPassesInputThrough) {
  sos_state s = {};
  s.section[0].ntaps = 3;
  EXPECT_EQ(sos_filter(4.5f, hfcut_b, hfcut_a, &s), 4.5f);
}

// Magnitude response of a two-biquad table at angle w (rad/sample).
double Response(const float* b, const float* a, double w) {
  // This is the one-sample delay on the unit circle. It is 1 at w = 0, which reduces each section
  // to sum(b) / sum(a), and -1 at w = pi.
  const std::complex<double> zi = std::polar(1.0, -w);
  std::complex<double> g = 1.0;
  for (int s = 0; s < 2; ++s) {
    const float* bs = b + 3 * s;
    const float* as = a + 3 * s;
    // Sections run in series, so their gains multiply. Dividing by the full denominator, as[0]
    // included, means a table need not be normalised to a leading 1.
    g *= (double(bs[0]) + double(bs[1]) * zi + double(bs[2]) * zi * zi) /
         (double(as[0]) + double(as[1]) * zi + double(as[2]) * zi * zi);
  }
  return std::abs(g);
}

struct LowPassCase {
  const char* name;
  const float* b;
  const float* a;
};

class LowPassTable : public ::testing::TestWithParam<LowPassCase> {};

TEST_P(LowPassTable, UnitDcGainAndStrongAttenuationNearNyquist) {
  const LowPassCase& c = GetParam();
  EXPECT_NEAR(Response(c.b, c.a, 0.0), 1.0, 2e-3) << c.name;
  EXPECT_LT(Response(c.b, c.a, 0.8 * M_PI), 1e-3) << c.name;  // below -60 dB
  EXPECT_LT(Response(c.b, c.a, M_PI), 1e-4) << c.name;        // below -80 dB
}

TEST_P(LowPassTable, FilterSettlesToTheConstantInput) {
  const LowPassCase& c = GetParam();
  sos_state s = BiquadPair();
  sos_filter_init(&s, 0.0f);
  float out = 0;
  // The cascade starts at rest, so this is a step from 0 to 1000 and the loop must outlast the
  // transient. The tolerance of 2 is the 2e-3 allowed on the DC gain times 1000.
  for (int i = 0; i < 20000; ++i) out = sos_filter(1000.0f, c.b, c.a, &s);
  EXPECT_NEAR(out, 1000.0f, 2.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, LowPassTable,
                         ::testing::Values(LowPassCase{"hfcut", hfcut_b, hfcut_a},
                                           LowPassCase{"agc", agc_b, agc_a},
                                           LowPassCase{"accel_bias", accel_bias_b, accel_bias_a},
                                           LowPassCase{"motion", motion_b, motion_a}));

TEST(SgolayCoefs, LevelWeightsSumToOneAndSlopeWeightsAreLinear) {
  // Only the centre weight and one side are stored. The other side mirrors it, so weights 1 to 8
  // count twice, for 17 taps in all.
  double sum = sgolay_coefs[0];
  for (int m = 1; m <= 8; ++m) {
    sum += 2.0 * sgolay_coefs[m];
    EXPECT_FLOAT_EQ(sgolay_coefs_slope[m], float(m / 25.5));
  }
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_EQ(sgolay_coefs[8], -21.0f / 323.0f);
}

TEST(SgolayFIR, ConstantRingGivesItsLevelNoDetrendNoSlope) {
  float ring[kSgolayRingLength];
  for (float& v : ring) v = 0.75f;
  // For n = 0 and 161 the centre sample n - 162 lies before sample 0, so the slot arithmetic must
  // wrap negative numbers. The outputs start at values the checks reject, so each must really be
  // written.
  for (int n : {0, 161, 322, 100000}) {
    float detrended = 1, baseline = 0, slope = 1;
    sgolayFIR(ring, &detrended, &baseline, &slope, n);
    EXPECT_NEAR(baseline, 0.75f, 1e-6f);
    EXPECT_NEAR(detrended, 0.0f, 1e-6f);
    EXPECT_EQ(slope, 0.0f);
  }
}

TEST(SgolayFIR, DetrendedValueIsTheSample162StepsOld) {
  float ring[kSgolayRingLength] = {};
  const int n = 1000;
  ring[(n - 162) % kSgolayRingLength] = 1.0f;  // an impulse at the centre slot
  float detrended, baseline, slope;
  sgolayFIR(ring, &detrended, &baseline, &slope, n);
  // A single 1 in the ring returns the weight that one sample carries in the baseline. The centre
  // coefficient is spread over 19 samples, hence the division.
  EXPECT_FLOAT_EQ(baseline, sgolay_coefs[0] / 19.0f);
  EXPECT_FLOAT_EQ(detrended, 1.0f - sgolay_coefs[0] / 19.0f);
  EXPECT_EQ(slope, 0.0f);
}

TEST(HilbertFIR, ConstantInputHasNoQuadrature) {
  hilbert_state s;
  hilbert_init(&s);
  // The state has no initialiser, so hilbert_init must set it up. 200 samples flush the start-up
  // zeros out of the delay line before the check.
  for (int n = 0; n < 200; ++n) hilbertFIR(&s, 3.0f, n);
  EXPECT_EQ(s.delayed, 3.0f);
  EXPECT_NEAR(s.quadrature, 0.0f, 1e-6f);
}

struct QuadratureCase {
  double cycles_per_sample;
  double min_gain;
};

class HilbertSine : public ::testing::TestWithParam<QuadratureCase> {};

// Projects the output onto the sine and cosine of the input delayed by 31
// samples: a quadrature output has no in-phase part.
TEST_P(HilbertSine, OutputIsTheSineTurnedBy90DegreesAfter31Samples) {
  const double w = 2 * M_PI * GetParam().cycles_per_sample;
  hilbert_state s;
  hilbert_init(&s);
  double in_phase = 0, quadrature = 0, power = 0, worst_delay = 0;
  // The first 100 samples are skipped because the delayed output still reflects the initial state
  // until at least 31 samples have gone in.
  const int start = 100, samples = 20000;
  for (int n = 0; n < start + samples; ++n) {
    hilbertFIR(&s, float(sin(w * n)), n);
    if (n < start) continue;
    worst_delay = fmax(worst_delay, fabs(s.delayed - sin(w * (n - 31))));
    in_phase += s.quadrature * sin(w * (n - 31));
    // sin(x - 90 degrees) equals -cos(x), so a perfect quadrature output lands entirely in this
    // sum and leaves in_phase near 0.
    quadrature += s.quadrature * -cos(w * (n - 31));
    // The mean square of a unit sine is 0.5, so dividing the projections by this total yields the
    // gain directly.
    power += 0.5;
  }
  EXPECT_LT(worst_delay, 1e-6);
  const double gain = hypot(in_phase, quadrature) / power;
  const double phase_deg = atan2(in_phase, quadrature) * 180 / M_PI;
  EXPECT_NEAR(phase_deg, 0.0, 0.5);
  EXPECT_GT(gain, GetParam().min_gain);
  EXPECT_LT(gain, 1.005);
}

// The short transformer loses gain toward DC; a pulse at 72 per minute keeps 84 %.
INSTANTIATE_TEST_SUITE_P(Frequencies, HilbertSine,
                         ::testing::Values(QuadratureCase{1.2 / 100, 0.83},
                                           QuadratureCase{0.1, 0.995},
                                           QuadratureCase{0.25, 0.995}));

TEST(Average, RunningMeanDuringTheFirstBlock) {
  average_state s = {};
  s.block = 100;
  average_init(&s);
  float out = 0;
  // Only half a block has been fed, so the result must come from the samples seen so far rather
  // than wait for the block to end.
  for (int i = 0; i < 50; ++i) out = average(&s, 2.0f);
  EXPECT_EQ(out, 2.0f);
}

TEST(Average, ChangesOnlyAtBlockEndsAndForgetsOldBlocks) {
  average_state s = {};
  s.block = 100;
  average_init(&s);
  float out = 0;
  for (int i = 1; i <= 100; ++i) out = average(&s, 5.0f);
  EXPECT_EQ(out, 5.0f);
  // The first block sums to 500 and each later one to 100. At 200 the mean is 600 / 200 = 3, at
  // 1000 it is 1400 / 1000 = 1.4, and at 1100 the first block drops out, leaving 1000 / 1000 = 1.
  for (int i = 101; i <= 1100; ++i) {
    out = average(&s, 1.0f);
    if (i == 150) {
      EXPECT_EQ(out, 5.0f);  // held between block ends
    } else if (i == 200) {
      EXPECT_EQ(out, 600.0f / 200.0f);  // two blocks
    } else if (i == 1000 || i == 1050) {
      EXPECT_EQ(out, 1400.0f / 1000.0f);  // ten blocks
    }
  }
  EXPECT_EQ(out, 1.0f);  // the first 100 inputs no longer count
}

TEST(Average, InitKeepsTheBlockSize) {
  average_state s = {{1, 2}, 100, 37, 9.0f};
  average_init(&s);
  EXPECT_EQ(s.block, 100);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.result, 0.0f);
  EXPECT_EQ(s.bins[1], 0.0f);
}

}  // namespace
