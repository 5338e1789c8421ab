#ifndef HRSPO2_TRACKER_H
#define HRSPO2_TRACKER_H

// Extended Kalman filter with room for 9 states and 2 measurements, and the
// two oscillator models that run on it: the heart-rate tracker and the
// motion-frequency tracker.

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

struct freqhop_state;

// Heart-rate model: x0,x1 fundamental; x2 omega; x3,x4 and x5,x6 second and
// third harmonic; x7,x8 offsets of z0 and z1.
struct pulseox23_state {
  eke_state eke;
  float omega_out;  // last clamped omega
  int tracking;     // 1 once started from an estimate
  int hop_count;    // frequency-hop hold countdown
  freqhop_state* freqhop;
};

// Motion model: x0,x1 oscillator, x2 omega, x3 bias (gravity).
struct freqtrack_state {
  eke_state eke;
  float omega_lo;
  float omega_hi;
  float omega_out;  // omega latched at the last upward zero crossing of x0
};

constexpr float kFreqtrackOmegaLo = 1.88495564f;  // 0.6 pi
constexpr float kFreqtrackOmegaHi = 62.831852f;   // 20 pi

float* ExtendedKalmanEstimator(eke_state* s, const float* z, float T, int skip_update, float c);

void pulseox23_Aofx(eke_state* s, float T);
void pulseox23_JofAx(eke_state* s, float T);
void freqtrack_Aofx(eke_state* s, float T);
void freqtrack_JofAx(eke_state* s, float T);

pulseox23_state* pulseox23_get_instance();
void pulseox23_eke_init(pulseox23_state* s, float w0);
float pulseox23_eke(pulseox23_state* s, const float* z, float T, int motion, float c);

void freqtrack_init(freqtrack_state* s, float omega_lo, float omega_hi);
float freqtrack_eke(freqtrack_state* s, const float* z, float T);

#endif
