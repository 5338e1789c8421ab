#ifndef HRSPO2_INIT_ESTIMATE_H
#define HRSPO2_INIT_ESTIMATE_H

// Start-up frequency estimate from the autocorrelation of the detrended
// infrared signal, and the half-frequency check while tracking.

#include "channel.h"
#include "numerics.h"

struct init_state {
  int initialized;
  int next_try;
  int attempts;
  float acf[kAutocorrMaxLags];
  int peaks[kAutocorrMaxLags / 2];
  float recent[5];
};

init_state* init_get_instance();
void init_init();

// Frequency in cycles per sample, or -1 without four autocorrelation peaks.
float autocorr_peak_freq(channel_state* ir, int n, int N);

// Omega estimate, 0 for no result, or -1 when half the tracked omega is seen.
float initial_frequency_estimate(channel_state* ir, int n, float omega);

#endif
