
/*
 * Drives two Kalman filters directly with computed signals: the nine-state pulse tracker and the
 * four-state wrist motion tracker. In both, x[0] and x[1] are an oscillator's pair and x[2] is its
 * angle per sample, which the filter corrects from the measurements. The pulse tests share one
 * instance that keeps its contents between tests, so what a test changes there must be restored or
 * initialised again; the motion tests use a local state.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "eke.h"
#include "freqhop.h"
#include "freqtrack.h"
#include "pulseox23.h"

namespace {

constexpr float kT = 0.01f;

// A pulse with second and third harmonics; z1 the quadrature of the fundamental.
void Pulse(double w, int n, float* z) {
  z[0] = float(cos(w * n) + 0.4 * cos(2 * w * n + 0.3) + 0.2 * cos(3 * w * n + 0.5));
  z[1] = float(sin(w * n));
}

TEST(Pulseox23, StartedNearLocksOntoA72BpmPulse) {
  pulseox23_state* s = pulseox23_get_instance();
  const double w = 2 * M_PI * 1.2 * kT;  // 72 beats per minute
  // Starts at 80 bpm, about 0.0838 rad per sample against the true 0.0754, so the filter has to
  // pull the rate down.
  pulseox23_eke_init(s, float(w * 80.0 / 72.0));
  float z[2];
  Pulse(w, 0, z);
  // Seeds the fundamental with the first sample, so that only the rate starts wrong.
  s->eke.x[0] = z[0];
  s->eke.x[1] = z[1];
  float omega = 0;
  for (int n = 1; n <= 3000; ++n) {
    Pulse(w, n, z);
    // Row 2, column 2 of the 9x9 process noise belongs to omega; ten times the model's 1e-9 lets
    // the rate move faster.
    s->eke.Q[2 * 9 + 2] = 1e-8f;
    omega = pulseox23_eke(s, z, kT, 0, 1.25f);
  }
  EXPECT_NEAR(omega * 60 / (2 * M_PI * kT), 72.0, 0.5);
  EXPECT_EQ(s->omega_out, omega);
  EXPECT_EQ(s->eke.x[2], omega);
}

TEST(Pulseox23, OmegaIsClampedToItsAbsoluteValueWithinBounds) {
  pulseox23_state* s = pulseox23_get_instance();
  const float z[2] = {0, 0};
  // The bounds in rad/s are 25 and 260 beats per minute: 0.01 rad per sample is raised to 0.02618
  // and 0.5 is cut to 0.27227, while -0.1 only loses its sign.
  struct {
    float x2;
    float expected;
  } cases[] = {{-0.1f, 0.1f},
               {0.01f, float(double(kT) * 2.6179938779914944)},
               {0.5f, float(double(kT) * 27.227136331111538)}};
  for (const auto& c : cases) {
    pulseox23_eke_init(s, c.x2);
    // Without covariance on omega the update cannot move it.
    s->eke.Q[2 * 9 + 2] = 0;
    for (int i = 0; i < 9; ++i) s->eke.P[2 * 9 + i] = s->eke.P[i * 9 + 2] = 0;
    EXPECT_EQ(pulseox23_eke(s, z, kT, 0, 1.25f), c.expected) << c.x2;
  }
  // Put back by hand, as ModelConstants reads the same instance and expects this value.
  s->eke.Q[2 * 9 + 2] = 1e-9f;
}

TEST(Pulseox23, InitRestoresStateCovarianceAndReleasesAHeldHop) {
  pulseox23_state* s = pulseox23_get_instance();
  // Spoils the state, covariance, hop and votes first, so that the checks below prove a real
  // reset.
  s->eke.x[5] = 3;
  s->eke.P[0] = 99;
  s->hop_count = 17;
  freqhop_engage(s);
  s->freqhop->votes[2] = 7;
  pulseox23_eke_init(s, 0.07f);
  EXPECT_EQ(s->eke.x[2], 0.07f);
  EXPECT_EQ(s->omega_out, 0.07f);
  EXPECT_EQ(s->eke.x[5], 0.0f);
  EXPECT_EQ(s->eke.P[0], 10.0);
  EXPECT_EQ(s->eke.P[2 * 9 + 2], 1e-5);
  EXPECT_EQ(s->eke.P[1], 0.0);
  EXPECT_EQ(s->hop_count, 0);
  EXPECT_EQ(s->eke.H[3], 1.0f);  // normal measurement again
  EXPECT_EQ(s->freqhop->votes[2], 0);
}

TEST(Pulseox23, ModelConstants) {
  const eke_state& e = pulseox23_get_instance()->eke;
  EXPECT_EQ(e.n, 9);
  EXPECT_EQ(e.m, 2);
  EXPECT_EQ(e.Q[0], 1e-4f);
  EXPECT_EQ(e.Q[2 * 9 + 2], 1e-9f);
  EXPECT_EQ(e.Q[7 * 9 + 7], 1e-3f);
  EXPECT_EQ(e.Q[0 * 9 + 3], 1e-18f);
  EXPECT_EQ(e.Q[0 * 9 + 7], 0.0f);
  EXPECT_EQ(e.Q[2 * 9 + 0], 0.0f);
  EXPECT_EQ(e.R[0], 0.1f);
  EXPECT_EQ(e.R[1], 0.0f);
  EXPECT_EQ(e.R[3], 0.11f);
  // Two rows of nine: z0 is the sum of x0, x3, x5 and x7, and z1 the sum of x1 and x8.
  const float H[18] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(memcmp(e.H, H, sizeof(H)), 0);
}

TEST(ExtendedKalmanEstimator, SkipChangesOnlyStateJacobianAndCovariance) {
  pulseox23_state* s = pulseox23_get_instance();
  pulseox23_eke_init(s, 0.08f);
  s->eke.x[0] = 1;
  const float z[2] = {1, 0};
  ExtendedKalmanEstimator(&s->eke, z, kT, 0, 1.0f);  // fill gain and innovation
  // A copy, since the next call changes the instance in place. Skip must leave the gain and
  // innovation of the first call untouched and only predict.
  const eke_state before = s->eke;
  ExtendedKalmanEstimator(&s->eke, z, kT, 1, 1.0f);
  const eke_state& after = s->eke;
  EXPECT_NE(memcmp(before.x, after.x, sizeof(before.x)), 0);
  EXPECT_NE(memcmp(before.P, after.P, sizeof(before.P)), 0);
  EXPECT_EQ(memcmp(before.K, after.K, sizeof(before.K)), 0);
  EXPECT_EQ(memcmp(before.h, after.h, sizeof(before.h)), 0);
  EXPECT_EQ(memcmp(before.S_inv, after.S_inv, sizeof(before.S_inv)), 0);
  EXPECT_EQ(memcmp(before.H, after.H, sizeof(before.H)), 0);
  EXPECT_EQ(after.x[2], before.x[2]);
  // One oscillator step: the fundamental turned by omega.
  const double w = before.x[2];
  EXPECT_EQ(after.x[0], float(cos(w)) * before.x[0] - float(sin(w)) * before.x[1]);
}

TEST(ExtendedKalmanEstimator, JacobianMatchesTheOscillatorStep) {
  freqtrack_state t = {};
  freqtrack_init(&t, kFreqtrackOmegaLo, kFreqtrackOmegaHi);
  t.eke.x[0] = 0.6f;
  t.eke.x[1] = -0.8f;
  t.eke.x[2] = 0.2f;
  freqtrack_JofAx(&t.eke, kT);
  const float c = float(cos(0.2)), s = float(sin(0.2));
  // The third column is the derivative by omega. For the first row, -sin(0.2) * 0.6 + cos(0.2) *
  // 0.8 is about 0.665.
  const float expected[16] = {c, -s, -s * 0.6f - c * -0.8f, 0, s, c, c * 0.6f - s * -0.8f, 0,
                              0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t.eke.F[i], expected[i]) << i;
}

TEST(Freqtrack, LatchesOmegaOnlyAtUpwardZeroCrossings) {
  freqtrack_state t = {};
  freqtrack_init(&t, kFreqtrackOmegaLo, kFreqtrackOmegaHi);
  t.eke.x[3] = 9.8f;
  // Starts at 1 Hz, half the true rate, with the constant 9.8 already in x[3].
  t.eke.x[2] = float(kT * 2 * M_PI);
  const double w = 2 * M_PI * 2.0 * kT;  // 2 Hz
  float latched = t.omega_out;
  int latches = 0;
  for (int n = 0; n < 3000; ++n) {
    const float z = float(9.8 + 5 * sin(w * n));
    // Read before the call, because a crossing shows only by comparing x[0] before and after the
    // step.
    const float x0 = t.eke.x[0];
    const float out = freqtrack_eke(&t, &z, kT);
    if (x0 < 0 && t.eke.x[0] > 0) {
      EXPECT_EQ(out, t.eke.x[2]);
      latched = out;
      ++latches;
    } else {
      EXPECT_EQ(out, latched) << n;
    }
  }
  EXPECT_NEAR(latches, 60, 3);  // two per second
  EXPECT_NEAR(latched, w, 0.02 * w);
}

TEST(Freqtrack, OmegaStaysWithinItsBounds) {
  freqtrack_state t = {};
  freqtrack_init(&t, kFreqtrackOmegaLo, kFreqtrackOmegaHi);
  EXPECT_EQ(t.eke.P[0], 100.0);
  // Computed in float and then widened, as a double 1e-4 would not compare equal. Index 10 is row
  // 2, column 2 of a 4x4 matrix.
  EXPECT_EQ(t.eke.P[10], double(10.0f * 1e-5f));
  EXPECT_EQ(t.eke.R[0], 1000.0f);
  // The sign is dropped before the bounds apply: -5 becomes 5 and ends at the upper bound, not the
  // lower.
  t.eke.x[2] = -5.0f;
  const float z = 0;
  freqtrack_eke(&t, &z, kT);
  EXPECT_EQ(t.eke.x[2], kT * kFreqtrackOmegaHi);
  t.eke.x[2] = 0.0f;
  freqtrack_eke(&t, &z, kT);
  EXPECT_EQ(t.eke.x[2], kT * kFreqtrackOmegaLo);
}

}  // namespace
