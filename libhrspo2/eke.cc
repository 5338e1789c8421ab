/*
 * Advances a Kalman filter held in eke_state by one step. The model's functions refresh x and F
 * before P is propagated; then, unless the update is skipped, S_inv, K, x and P are computed in
 * that order, each from what the step before left in the state. The work array is scratch shared
 * by the helpers, so nothing in it outlives the next one.
 */
#include "eke.h"

#include "numerics.h"

namespace {

// P <- F P F^T + Q, with the products in double.
void eke_predict_covariance(eke_state* s) {
  const int n = s->n;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      double acc = 0.0;
      for (int l = 0; l < n; ++l) acc += s->P[k * n + l] * s->F[i * n + l];
      // The product P F^T goes to work because P is still being read; only the second pass may
      // overwrite P.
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
      s->work[a * m + b] = acc + c * s->R[a * m + b];
    }
  }
  // The model's R is positive, so S is positive definite.
  choleky(s->work, m);
  // inverse reads work after choleky has run on it, so these two calls cannot be swapped.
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
    // h was filled before x changes, so every state is corrected from the same prediction.
    for (int j = 0; j < m; ++j) correction += (z[j] - s->h[j]) * s->K[i * m + j];
    s->x[i] = s->x[i] + correction;
  }
}

// P <- P - K H P.
void eke_update_covariance(eke_state* s) {
  const int n = s->n, m = s->m;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double acc = 0.0;
      for (int a = 0; a < m; ++a)
        for (int b = 0; b < n; ++b) acc += s->K[i * m + a] * s->H[a * n + b] * s->P[b * n + j];
      s->work[i * n + j] = acc;
    }
  }
  // Subtracted only once the whole product is in work, since the loops above still read the old P.
  for (int i = 0; i < n * n; ++i) s->P[i] = s->P[i] - s->work[i];
}

}  // namespace

float* ExtendedKalmanEstimator(eke_state* s, const float* z, float T, int skip_update, float c) {
  if (s->state_fn != nullptr) s->state_fn(s, T);
  if (s->jacobian_fn != nullptr) s->jacobian_fn(s, T);
  eke_predict_covariance(s);
  // z is not read on this path; x is the plain prediction.
  if (skip_update) return s->x;
  if (s->meas_jacobian_fn != nullptr) s->meas_jacobian_fn(s, T);
  eke_innovation_inverse(s, c);
  eke_gain(s);
  eke_update_state(s, z);
  eke_update_covariance(s);
  return s->x;
}
