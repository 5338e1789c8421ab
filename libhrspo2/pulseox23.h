#ifndef HRSPO2_PULSEOX23_H
#define HRSPO2_PULSEOX23_H

// The heart-rate model on the extended Kalman filter: x0,x1 fundamental;
// x2 omega; x3,x4 and x5,x6 second and third harmonic; x7,x8 offsets of z0
// and z1.

#include "eke.h"

constexpr int kPulseox23States = 9;

struct freqhop_state;

struct pulseox23_state {
  eke_state eke;
  float omega_out;  // last clamped omega
  int tracking;     // 1 once started from an estimate
  int hop_count;    // frequency-hop hold countdown
  freqhop_state* freqhop;
};

// Measurement rows z0 and z1 over the nine states: z0 sees the fundamental's
// x0 and both harmonics, z1 the fundamental's x1, each with its offset.
extern const float pulseox23_H[kEkeMaxMeas * kPulseox23States];

void pulseox23_Aofx(eke_state* s, float T);
void pulseox23_JofAx(eke_state* s, float T);

pulseox23_state* pulseox23_get_instance();
void pulseox23_eke_init(pulseox23_state* s, float w0);
float pulseox23_eke(pulseox23_state* s, const float* z, float T, int motion, float c);

#endif
