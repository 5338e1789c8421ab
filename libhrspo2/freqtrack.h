#ifndef HRSPO2_FREQTRACK_H
#define HRSPO2_FREQTRACK_H

// The motion-frequency model on the extended Kalman filter: x0,x1
// oscillator, x2 omega, x3 bias (gravity).

#include "eke.h"

struct freqtrack_state {
  eke_state eke;
  float omega_lo;
  float omega_hi;
  float omega_out;  // omega latched at the last upward zero crossing of x0
};

constexpr float kFreqtrackOmegaLo = 1.88495564f;  // 0.6 pi
constexpr float kFreqtrackOmegaHi = 62.831852f;   // 20 pi

void freqtrack_Aofx(eke_state* s, float T);
void freqtrack_JofAx(eke_state* s, float T);

void freqtrack_init(freqtrack_state* s, float omega_lo, float omega_hi);
float freqtrack_eke(freqtrack_state* s, const float* z, float T);

#endif
