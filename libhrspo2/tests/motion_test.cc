/*
 * Checks the accelerometer path and the comb filter that removes motion from the optical signal.
 * accel_frontend updates a shared state that motion_frontend and motion_comp_freqtrack then read,
 * so it must run first for each sample. Motion tracking sets the comb frequency and the engaged
 * flag, and motion_comp either copies its inputs or primes the comb and filters. All states are
 * shared instances, reset by the init calls at the start of each test.
 */
#include "motion.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// The sample interval in seconds, for 100 samples per second.
constexpr float kT = 0.01f;

struct TiltCase {
  float x, y, z;
};

class StillAccelerometer : public ::testing::TestWithParam<TiltCase> {};

TEST_P(StillAccelerometer, TiltedFrameHasGravityStraightDown) {
  accel_init();
  const TiltCase& c = GetParam();
  accel_state* a = accel_get_instance();
  // The orientation estimate needs time to settle, hence 5000 identical readings before the
  // checks.
  for (int n = 0; n < 5000; ++n) accel_frontend(c.x, c.y, c.z);
  EXPECT_NEAR(a->tilted[0], 0.0f, 1e-4f);
  EXPECT_NEAR(a->tilted[1], 0.0f, 1e-4f);
  EXPECT_NEAR(a->tilted[2], 9.8f, 1e-4f);
  EXPECT_EQ(a->raw[0], c.x);
}

// Each reading has length 9.8, for example sqrt(3^2 + 4^2 + 8.4285^2), so after the rotation all
// of it must appear on the third axis.
INSTANTIATE_TEST_SUITE_P(Orientations, StillAccelerometer,
                         ::testing::Values(TiltCase{0, 0, 9.8f}, TiltCase{0, 4.9f, 8.48704895f},
                                           TiltCase{-4.9f, 0, 8.48704895f},
                                           TiltCase{3.0f, -4.0f, 8.42852301f}));

TEST(StillAccelerometer, FlatReadingIsExactlyVerticalAndActivityFades) {
  accel_init();
  motion_init();
  accel_state* a = accel_get_instance();
  // Starts away from zero, so the final check proves that the value was computed and faded.
  float activity = 1;
  for (int n = 0; n < 20000; ++n) {
    accel_frontend(0, 0, 9.8f);
    activity = motion_frontend(a);
    EXPECT_EQ(a->tilted[2], 9.8f);
  }
  EXPECT_EQ(a->tilted[0], 0.0f);
  EXPECT_EQ(a->tilted[1], 0.0f);
  EXPECT_EQ(motion_get_instance()->magnitude, 9.8f);
  EXPECT_LT(fabsf(activity), 1e-4f);
}

TEST(MotionActivity, ShakingRaisesTheActivity) {
  accel_init();
  motion_init();
  accel_state* a = accel_get_instance();
  float activity = 0;
  for (int n = 0; n < 3000; ++n) {
    accel_frontend(0, 0, float(9.8 + 3 * sin(2 * M_PI * 2 * kT * n)));
    activity = motion_frontend(a);
  }
  // Mean of |d magnitude| for a 2 Hz swing of 3 m/s^2 is 4 * 3 * 2 / 100.
  EXPECT_NEAR(activity, 0.24f, 0.03f);
}

// The init comes first because it resets the state, including primed. Setting engaged by hand
// replaces the frequency tracker, and the first motion_comp call then primes the comb.
void EngageComb(float w0) {
  motion_comp_init();
  set_comb_coefs(comb_b, comb_a, w0);
  motion_comp_get_instance()->engaged = 1;
}

TEST(MotionComp, BypassedCombCopiesItsInputs) {
  motion_comp_init();
  const float in[2] = {123456.0f, -7.5f};
  float out[2] = {0, 0};
  motion_comp(out, in, 2);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);
  EXPECT_EQ(motion_comp_get_instance()->primed, 0);
}

TEST(MotionComp, PrimingLetsAConstantThroughUnchanged) {
  EngageComb(0.0628f);
  const float in[2] = {100000.0f, 80000.0f};
  float out[2];
  // 2000 passes leave a residue of the lowest notches' ring-down (about
  // 0.2 % at this angle); an unprimed comb would start 8 % low.
  for (int n = 0; n < 10; ++n) {
    motion_comp(out, in, 2);
    EXPECT_NEAR(out[0], in[0], 3e-3f * in[0]) << n;
    EXPECT_NEAR(out[1], in[1], 3e-3f * in[1]) << n;
  }
  EXPECT_EQ(motion_comp_get_instance()->primed, 1);
}

TEST(MotionComp, ReleasingClearsTheCombForTheNextPriming) {
  EngageComb(0.0628f);
  const float in[2] = {1000.0f, 2000.0f};
  float out[2];
  motion_comp(out, in, 2);
  motion_comp_state* s = motion_comp_get_instance();
  EXPECT_NE(s->comb[1][7][3].y[0], 0.0f);
  // Clearing the flag does nothing by itself. The next motion_comp call notices the release, wipes
  // the histories and primed, and passes its input through.
  s->engaged = 0;
  motion_comp(out, in, 2);
  EXPECT_EQ(s->primed, 0);
  EXPECT_EQ(s->comb[1][7][3].y[0], 0.0f);
  EXPECT_EQ(s->comb[1][7][3].x[2], 0.0f);
  EXPECT_EQ(out[1], in[1]);
}

// Steady-state amplitude of the comb's IR output for a tone at w.
double CombGain(float w0, double w) {
  EngageComb(w0);
  double peak = 0;
  for (int n = 0; n < 8000; ++n) {
    const float in[2] = {float(1000 * sin(w * n)), 0};
    float out[2];
    motion_comp(out, in, 2);
    // The first 6000 samples let the notches ring down. The peak is then taken over 2000 samples,
    // long enough to cover many cycles of every tone tested.
    if (n >= 6000) peak = fmax(peak, fabs(out[0]));
  }
  return peak / 1000;
}

TEST(MotionComp, NotchesEveryMultipleOfHalfTheMotionFrequency) {
  const float wm = float(2 * M_PI * 2 * kT);  // 2 Hz motion
  // Half of the 2 Hz motion is 1 Hz, so the eight notches fall on 1 to 8 Hz. The tones between
  // them run from 1.5 to 8.5 Hz, the last one lying beyond the top notch.
  const float w0 = wm * 0.5f;
  for (int k = 1; k <= 8; ++k) {
    EXPECT_LT(CombGain(w0, k * double(w0)), 0.01) << k;
    EXPECT_GT(CombGain(w0, (k + 0.5) * double(w0)), 0.9) << k;  // between notches
  }
}

TEST(SetCombCoefs, MinusTwiceTheCosineOfEachMultiple) {
  float b[24], a[24];
  // Filling both tables with 5 shows that only the middle coefficient of each group of three is
  // replaced.
  for (int i = 0; i < 24; ++i) b[i] = a[i] = 5;
  set_comb_coefs(b, a, 0.1f);
  for (int k = 1; k <= 8; ++k) {
    // The multiple is formed in float and only the cosine in double. The exact comparison holds
    // only with the same rounding order.
    const float c = float(-2.0 * cos(double(float(k) * 0.1f)));
    EXPECT_EQ(b[(k - 1) * 3 + 1], c);
    EXPECT_EQ(a[(k - 1) * 3 + 1], c);
    EXPECT_EQ(b[(k - 1) * 3], 5.0f);  // the rest stays
  }
  EXPECT_EQ(comb_a[0], 1.00261796f);
  // The ratio 0.99738 / 1.00262 = 0.9948 is the squared pole radius. Staying just below 1 makes
  // the notches narrow and the filter stable.
  EXPECT_EQ(comb_a[2], 0.997381985f);
}

TEST(MotionCompFreqtrack, EngagesOnStrongMotionAndReleasesWithHysteresis) {
  accel_init();
  motion_comp_init();
  motion_comp_state* s = motion_comp_get_instance();
  accel_state* a = accel_get_instance();
  const double wm = 2 * M_PI * 2 * kT;
  int engaged_at = -1;
  for (int n = 0; n < 4000; ++n) {
    accel_frontend(0, 0, float(9.8 + 6 * sin(wm * n)));
    // Keeps the amplitude from the previous sample, so the checks prove that the comb engages on
    // the very sample that crosses 3.0.
    const float before = s->accel_amp;
    motion_comp_freqtrack(a, 0.0f, kT);
    if (n == 0) {
      EXPECT_EQ(s->started, 1);
      EXPECT_EQ(s->comb_freq, s->tracker.omega_out);
    }
    if (engaged_at < 0 && s->engaged) {
      engaged_at = n;
      EXPECT_GT(s->accel_amp, 3.0f);
      EXPECT_LE(before, 3.0f);
    }
  }
  // An ASSERT, because the release phase below means nothing if the comb never engaged.
  ASSERT_GE(engaged_at, 0);
  EXPECT_EQ(s->engaged, 1);
  EXPECT_NEAR(s->comb_freq, wm, 0.03 * wm);
  // The comb is tuned to half the tracked frequency, so its second notch falls on the motion
  // itself.
  EXPECT_EQ(comb_b[1], float(-2.0 * cos(double(s->comb_freq * 0.5f))));
  int released_at = -1;
  for (int n = 4000; n < 12000 && released_at < 0; ++n) {
    accel_frontend(0, 0, 9.8f);
    motion_comp_freqtrack(a, 0.0f, kT);
    // Engaging takes more than 3.0 but staying engaged only more than 2.0, which prevents
    // switching back and forth near one threshold.
    if (s->engaged) {
      EXPECT_GT(s->accel_amp, 2.0f);
    } else {
      released_at = n;
    }
  }
  ASSERT_GE(released_at, 0);
  EXPECT_LE(s->accel_amp, 2.0f);
}

}  // namespace
