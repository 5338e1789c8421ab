/*
 * Runs an extended Kalman filter in place on an eke_state and supplies two oscillator models for
 * it. ExtendedKalmanEstimator predicts state and covariance through the model's function pointers,
 * then corrects both with the measurement. The heart-rate model follows a fundamental with two
 * harmonics, the motion model a single oscillator with a bias. Both must be initialised before
 * stepping, and both fold and clamp omega after each step. The matrix helpers share one work
 * buffer, so they cannot be interleaved.
 */
#include "tracker.h"

#include <math.h>
#include <string.h>

#include "freqhop.h"
#include "numerics.h"

namespace {

// P <- F P F^T + Q, with the products in double.
void eke_predict_covariance(eke_state* s) {
  // The first pass puts P F^T into work, because P is still being read; only the second pass
  // overwrites P.
  const int n = s->n;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      double acc = 0.0;
      for (int l = 0; l < n; ++l) acc += s->P[k * n + l] * s->F[i * n + l];
      s->work[k * n + i] = acc;
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double acc = 0.0;
      for (int k = 0; k < n; ++k) acc += s->F[j * n + k] * s->work[k * n + i];
      s->P[j * n + i] = s->Q[j * n + i] + acc;
    }
  }
}

// S_inv <- (H P H^T + c R)^-1, the innovation covariance built in work.
void eke_innovation_inverse(eke_state* s, float c) {
  const int n = s->n, m = s->m;
  for (int a = 0; a < m; ++a) {
    for (int b = 0; b < m; ++b) {
      double acc = 0.0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) acc += s->H[a * n + i] * s->P[i * n + j] * s->H[b * n + j];
      // A larger c makes the measurement look noisier, which shrinks the gain and leaves the
      // prediction more weight.
      s->work[a * m + b] = acc + c * s->R[a * m + b];
    }
  }
  // The model's R is positive, so S is positive definite.
  choleky(s->work, m);
  inverse(s->work, s->S_inv, m);
}

// K <- P H^T S_inv, accumulated in float.
void eke_gain(eke_state* s) {
  const int n = s->n, m = s->m;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      float acc = 0.0f;
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < m; ++b)
          acc += static_cast<float>(s->P[i * n + a]) * s->H[b * n + a] * s->S_inv[b * m + j];
      s->K[i * m + j] = acc;
    }
  }
}

void eke_update_state(eke_state* s, const float* z) {
  const int n = s->n, m = s->m;
  // A measurement function must fill h itself. Both models here leave it null and use the linear H
  // x.
  if (s->meas_fn != nullptr) {
    s->meas_fn(s, 0.0f);
  } else {
    for (int j = 0; j < m; ++j) {
      float acc = 0.0f;
      for (int i = 0; i < n; ++i) acc += s->H[j * n + i] * s->x[i];
      s->h[j] = acc;
    }
  }
  for (int i = 0; i < n; ++i) {
    float correction = 0.0f;
    for (int j = 0; j < m; ++j) correction += (z[j] - s->h[j]) * s->K[i * m + j];
    s->x[i] = s->x[i] + correction;
  }
}

// P <- P - K H P.
void eke_update_covariance(eke_state* s) {
  // K H P is completed in work before the subtraction, since each entry of P feeds several sums.
  const int n = s->n, m = s->m;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double acc = 0.0;
      for (int a = 0; a < m; ++a)
        for (int b = 0; b < n; ++b) acc += s->K[i * m + a] * s->H[a * n + b] * s->P[b * n + j];
      s->work[i * n + j] = acc;
    }
  }
  for (int i = 0; i < n * n; ++i) s->P[i] = s->P[i] - s->work[i];
}

}  // namespace

// With skip_update set, only the prediction is made and z is not read. The result points into s,
// so the next call overwrites it.
float* ExtendedKalmanEstimator(eke_state* s, const float* z, float T, int skip_update, float c) {
  if (s->state_fn != nullptr) s->state_fn(s, T);
  // state_fn has already advanced x, so F is evaluated at the predicted state; swapping the two
  // calls would change F.
  if (s->jacobian_fn != nullptr) s->jacobian_fn(s, T);
  eke_predict_covariance(s);
  if (skip_update) return s->x;
  if (s->meas_jacobian_fn != nullptr) s->meas_jacobian_fn(s, T);
  eke_innovation_inverse(s, c);
  eke_gain(s);
  eke_update_state(s, z);
  eke_update_covariance(s);
  return s->x;
}

namespace {

struct rotation {
  float c;
  float s;
};

rotation harmonic_rotation(float omega, int k) {
  const float angle = static_cast<float>(k) * omega;
  return {static_cast<float>(cos(static_cast<double>(angle))),
          static_cast<float>(sin(static_cast<double>(angle)))};
}

// Advances the oscillator pair (a, b) by k times omega.
void oscillator_step(float* x, int a, int b, int k) {
  const rotation r = harmonic_rotation(x[2], k);
  // Both results need the old pair, so it is copied before x[b] is overwritten.
  const float xa = x[a], xb = x[b];
  x[b] = r.s * xa + r.c * xb;
  x[a] = r.c * xa - r.s * xb;
}

void oscillator_jacobian(eke_state* s, int a, int b, int k) {
  const int n = s->n;
  const rotation r = harmonic_rotation(s->x[2], k);
  const float xa = s->x[a], xb = s->x[b];
  const float kf = static_cast<float>(k);
  s->F[a * n + a] = r.c;
  s->F[a * n + b] = -r.s;
  s->F[b * n + a] = r.s;
  s->F[b * n + b] = r.c;
  // Column 2 holds the derivatives by omega, and the chain rule brings in the factor k. The other
  // columns are the plain rotation.
  s->F[a * n + 2] = -kf * r.s * xa - kf * r.c * xb;
  s->F[b * n + 2] = kf * r.c * xa - kf * r.s * xb;
}

}  // namespace

// T is unused because omega is already in radians per sample. Omega and the two offsets are
// predicted unchanged, hence their ones on the diagonal of F.
void pulseox23_Aofx(eke_state* s, float) {
  oscillator_step(s->x, 0, 1, 1);
  oscillator_step(s->x, 3, 4, 2);
  oscillator_step(s->x, 5, 6, 3);
}

void pulseox23_JofAx(eke_state* s, float) {
  oscillator_jacobian(s, 0, 1, 1);
  oscillator_jacobian(s, 3, 4, 2);
  oscillator_jacobian(s, 5, 6, 3);
  const int n = s->n;
  s->F[2 * n + 2] = 1.0f;
  s->F[7 * n + 7] = 1.0f;
  s->F[8 * n + 8] = 1.0f;
}

void freqtrack_Aofx(eke_state* s, float) { oscillator_step(s->x, 0, 1, 1); }

void freqtrack_JofAx(eke_state* s, float) {
  oscillator_jacobian(s, 0, 1, 1);
  const int n = s->n;
  s->F[2 * n + 2] = 1.0f;
  s->F[3 * n + 3] = 1.0f;
}

namespace {

constexpr int kHrStates = 9;
constexpr double kHrInitialP = 10.0;
constexpr double kHrInitialOmegaP = 1e-5;

void pulseox23_reset_covariance(eke_state* e) {
  for (double& p : e->P) p = 0.0;
  for (int i = 0; i < kHrStates; ++i) e->P[i * kHrStates + i] = kHrInitialP;
  // The starting omega is held far tighter than the amplitudes: a variance of 1e-5 is a deviation
  // of about 0.0032 radians per sample, or 3 beats per minute at 100 samples per second.
  e->P[2 * kHrStates + 2] = kHrInitialOmegaP;
}

pulseox23_state make_pulseox23() {
  pulseox23_state s;
  // Zeroing matters beyond x: the Jacobian never writes the zero entries of F, and the unused
  // function pointers must be null.
  memset(&s, 0, sizeof(s));
  eke_state& e = s.eke;
  e.n = kHrStates;
  e.m = 2;
  // z0 is the sum of x0, x3, x5 and x7, while z1 is only x1 plus x8.
  static const float kH[18] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  memcpy(e.H, kH, sizeof(kH));
  // The oscillator amplitudes are coupled ever so slightly.
  static const int kAmplitudes[6] = {0, 1, 3, 4, 5, 6};
  for (int i : kAmplitudes)
    for (int j : kAmplitudes) e.Q[i * kHrStates + j] = i == j ? 1e-4f : 1e-18f;
  // with_signal raises this to 1e-8 before each back-end run.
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
  // hop_count tells whether a hop is engaged, so it is cleared only after this test. The tracking
  // flag is left to the caller.
  if (s->hop_count != 0) freqhop_disengage(s);
  freqhop_init(s->freqhop);
  s->hop_count = 0;
}

float pulseox23_eke(pulseox23_state* s, const float* z, float T, int motion, float c) {
  // During motion the measurement noise counts tenfold: with c at 1.25, the 0.1 in R acts as 1.25
  // instead of 0.125.
  const float scale = motion ? 10.0f * c : c;
  ExtendedKalmanEstimator(&s->eke, z, T, 0, scale);
  // 25 to 260 beats per minute.
  const float lo = static_cast<float>(static_cast<double>(T) * 2.6179938779914944);
  const float hi = static_cast<float>(static_cast<double>(T) * 27.227136331111538);
  // A negative omega is the same oscillation turning the other way, so its sign is dropped. With T
  // at 0.01, -0.07 becomes 0.07 and 0.30 is cut to about 0.272.
  float omega = fabsf(s->eke.x[2]);
  if (omega < lo) omega = lo;
  if (omega > hi) omega = hi;
  // The clamped value goes back into the state so that the next prediction starts inside the
  // range.
  s->eke.x[2] = omega;
  s->omega_out = omega;
  return omega;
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
  // With four states the matrices are packed 4 by 4, so the diagonal sits at 0, 5, 10 and 15; P
  // starts there at 100, 100, 1e-4 and 1.
  for (int i = 0; i < 16; ++i) e.P[i] = 10.0f * e.Q[i];
  s->omega_lo = omega_lo;
  s->omega_hi = omega_hi;
  e.state_fn = freqtrack_Aofx;
  e.jacobian_fn = freqtrack_JofAx;
  e.meas_fn = nullptr;
  e.meas_jacobian_fn = nullptr;
}

float freqtrack_eke(freqtrack_state* s, const float* z, float T) {
  // The filter overwrites x in place, so the old x0 must be saved to detect the crossing below.
  const float x0_before = s->eke.x[0];
  ExtendedKalmanEstimator(&s->eke, z, T, 0, 1.0f);
  float omega = fabsf(s->eke.x[2]);
  // The limits are in radians per second and T converts them: the header's 1.885 becomes about
  // 0.0188 per sample with T at 0.01.
  if (omega < T * s->omega_lo) omega = T * s->omega_lo;
  if (omega > T * s->omega_hi) omega = T * s->omega_hi;
  s->eke.x[2] = omega;
  // The output changes at most once per cycle, which hides the ripple of omega within a cycle from
  // the caller.
  if (x0_before < 0.0f && s->eke.x[0] > 0.0f) s->omega_out = omega;
  return s->omega_out;
}
