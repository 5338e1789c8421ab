#ifndef HRSPO2_EKE_H
#define HRSPO2_EKE_H

// Extended Kalman filter with room for 9 states and 2 measurements; the
// models supply their state and Jacobian functions.

constexpr int kEkeMaxStates = 9;
constexpr int kEkeMaxMeas = 2;

struct eke_state;
typedef void (*eke_fn)(eke_state* s, float T);

// Matrices are row-major with row length n (states) or m (measurements).
struct eke_state {
  int n;
  int m;
  float x[kEkeMaxStates];
  float h[kEkeMaxMeas];
  float H[kEkeMaxMeas * kEkeMaxStates];
  double P[kEkeMaxStates * kEkeMaxStates];
  float Q[kEkeMaxStates * kEkeMaxStates];
  float R[kEkeMaxMeas * kEkeMaxMeas];
  double work[kEkeMaxStates * kEkeMaxStates];
  double S_inv[kEkeMaxMeas * kEkeMaxMeas];
  float F[kEkeMaxStates * kEkeMaxStates];
  float K[kEkeMaxStates * kEkeMaxMeas];
  eke_fn state_fn;
  eke_fn jacobian_fn;
  eke_fn meas_fn;
  eke_fn meas_jacobian_fn;
};

// One predict step, and unless skip_update the update with z, the
// measurement noise scaled by c; returns the state.
float* ExtendedKalmanEstimator(eke_state* s, const float* z, float T, int skip_update, float c);

#endif
