#ifndef HRSPO2_FREQHOP_H
#define HRSPO2_FREQHOP_H

// Detects the heart-rate model locking onto a harmonic and restricts it to
// the fundamental while a hop is held.

#include "pulseox23.h"

struct freqhop_state {
  float corr[4];  // entry 0 stays 0; 1..3 fundamental, 2nd, 3rd harmonic
  int votes[4];
};

constexpr int kFreqhopHoldSamples = 1000;

freqhop_state* freqhop_detector_get_instance();
void freqhop_init(freqhop_state* s);
int detect_freqhop(freqhop_state* s, pulseox23_state* model, float z0, int n, int motion);
void freqhop_engage(pulseox23_state* model);
void freqhop_disengage(pulseox23_state* model);

#endif
