/*
 * Follows one oscillation in a scalar signal with a four-state Kalman filter. freqtrack_init must
 * run first, as it installs the model callbacks; freqtrack_eke then runs the estimator per sample,
 * clamps the frequency state and returns the latched frequency.
 */
#include "freqtrack.h"

#include <math.h>

#include "oscillator.h"

void freqtrack_Aofx(eke_state* s, float) { oscillator_step(s->x, 0, 1, 1); }

void freqtrack_JofAx(eke_state* s, float) {
  oscillator_jacobian(s, 0, 1, 1);
  const int n = s->n;
  s->F[2 * n + 2] = 1.0f;
  s->F[3 * n + 3] = 1.0f;
}

void freqtrack_init(freqtrack_state* s, float omega_lo, float omega_hi) {
  eke_state& e = s->eke;
  e.n = 4;
  e.m = 1;
  for (float& v : e.x) v = 0.0f;
  for (float& q : e.Q) q = 0.0f;
  e.Q[0] = 10.0f;
  e.Q[5] = 10.0f;
  e.Q[10] = 1e-5f;
  e.Q[15] = 0.1f;
  e.R[0] = 1000.0f;
  for (float& h : e.H) h = 0.0f;
  e.H[0] = 1.0f;
  e.H[3] = 1.0f;
  // Start variances are ten times the process noise, 100 for x0.
  for (int i = 0; i < 16; ++i) e.P[i] = 10.0f * e.Q[i];
  s->omega_lo = omega_lo;
  s->omega_hi = omega_hi;
  e.state_fn = freqtrack_Aofx;
  e.jacobian_fn = freqtrack_JofAx;
  e.meas_fn = nullptr;
  e.meas_jacobian_fn = nullptr;
}

float freqtrack_eke(freqtrack_state* s, const float* z, float T) {
  const float x0_before = s->eke.x[0];
  ExtendedKalmanEstimator(&s->eke, z, T, 0, 1.0f);
  // A negative omega folds back by magnitude before the band, scaled by T, clamps it.
  float omega = fabsf(s->eke.x[2]);
  if (omega < T * s->omega_lo) omega = T * s->omega_lo;
  if (omega > T * s->omega_hi) omega = T * s->omega_hi;
  s->eke.x[2] = omega;
  if (x0_before < 0.0f && s->eke.x[0] > 0.0f) s->omega_out = omega;
  return s->omega_out;
}
