/*
 * Defines the nine-state heart-rate model for the extended Kalman filter and owns its single
 * instance. The filter calls back into pulseox23_Aofx and pulseox23_JofAx through the pointers set
 * at construction. pulseox23_eke_init restarts the model at a given omega, and pulseox23_eke
 * advances it by one sample and keeps omega in range.
 */
#include "pulseox23.h"

#include <math.h>
#include <string.h>

#include "freqhop.h"
#include "oscillator.h"

const float pulseox23_H[kEkeMaxMeas * kPulseox23States] = {1, 0, 0, 1, 0, 1, 0, 1, 0,
                                                           0, 1, 0, 0, 0, 0, 0, 0, 1};

void pulseox23_Aofx(eke_state* s, float) {
  oscillator_step(s->x, 0, 1, 1);
  oscillator_step(s->x, 3, 4, 2);
  oscillator_step(s->x, 5, 6, 3);
}

// Writes only the entries that can be non-zero; the others start at zero from make_pulseox23.
// Omega and the two offsets carry over unchanged, hence the ones on the diagonal.
void pulseox23_JofAx(eke_state* s, float) {
  oscillator_jacobian(s, 0, 1, 1);
  oscillator_jacobian(s, 3, 4, 2);
  oscillator_jacobian(s, 5, 6, 3);
  const int n = s->n;
  s->F[2 * n + 2] = 1.0f;
  s->F[7 * n + 7] = 1.0f;
  s->F[8 * n + 8] = 1.0f;
}

namespace {

constexpr int kHrStates = kPulseox23States;
constexpr double kHrInitialP = 10.0;
// Far smaller than the variance of the other states, so the starting omega is held much more
// firmly than the amplitudes.
constexpr double kHrInitialOmegaP = 1e-5;

void pulseox23_reset_covariance(eke_state* e) {
  for (double& p : e->P) p = 0.0;
  for (int i = 0; i < kHrStates; ++i) e->P[i * kHrStates + i] = kHrInitialP;
  e->P[2 * kHrStates + 2] = kHrInitialOmegaP;
}

pulseox23_state make_pulseox23() {
  pulseox23_state s;
  memset(&s, 0, sizeof(s));
  eke_state& e = s.eke;
  e.n = kHrStates;
  e.m = 2;
  memcpy(e.H, pulseox23_H, sizeof(pulseox23_H));
  // The oscillator amplitudes are coupled ever so slightly.
  static const int kAmplitudes[6] = {0, 1, 3, 4, 5, 6};
  for (int i : kAmplitudes)
    for (int j : kAmplitudes) e.Q[i * kHrStates + j] = i == j ? 1e-4f : 1e-18f;
  e.Q[2 * kHrStates + 2] = 1e-9f;
  e.Q[7 * kHrStates + 7] = 1e-3f;
  e.Q[8 * kHrStates + 8] = 1e-3f;
  e.R[0] = 0.1f;
  e.R[3] = 0.11f;
  pulseox23_reset_covariance(&e);
  e.state_fn = pulseox23_Aofx;
  e.jacobian_fn = pulseox23_JofAx;
  s.freqhop = freqhop_detector_get_instance();
  return s;
}

pulseox23_state g_pulseox23 = make_pulseox23();

}  // namespace

pulseox23_state* pulseox23_get_instance() { return &g_pulseox23; }

void pulseox23_eke_init(pulseox23_state* s, float w0) {
  for (float& v : s->eke.x) v = 0.0f;
  s->eke.x[2] = w0;
  s->omega_out = w0;
  pulseox23_reset_covariance(&s->eke);
  // A hop still held is undone first, while hop_count still tells that there is one.
  if (s->hop_count != 0) freqhop_disengage(s);
  freqhop_init(s->freqhop);
  s->hop_count = 0;
}

float pulseox23_eke(pulseox23_state* s, const float* z, float T, int motion, float c) {
  const float scale = motion ? 10.0f * c : c;
  ExtendedKalmanEstimator(&s->eke, z, T, 0, scale);
  // 25 to 260 beats per minute.
  const float lo = static_cast<float>(static_cast<double>(T) * 2.6179938779914944);
  const float hi = static_cast<float>(static_cast<double>(T) * 27.227136331111538);
  float omega = fabsf(s->eke.x[2]);
  if (omega < lo) omega = lo;
  if (omega > hi) omega = hi;
  s->eke.x[2] = omega;
  s->omega_out = omega;
  return omega;
}
