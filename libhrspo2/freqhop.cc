/*
 * Decides when the model should switch its measurement matrix. It correlates z0 with three model
 * states over windows of 100 samples, gives each window's winner a vote and engages the hop once
 * entry 2 or 3 has enough.
 */
#include "freqhop.h"

#include <string.h>

#include "numerics.h"

namespace {

freqhop_state g_freqhop;

constexpr int kVotesToEngage = 10;
constexpr int kWindowSamples = 100;

// While a hop is held, z0 sees the fundamental alone.
constexpr float kHopH[kEkeMaxMeas * kPulseox23States] = {1, 0, 0, 0, 0, 0, 0, 1, 0,
                                                         0, 1, 0, 0, 0, 0, 0, 0, 1};

void clear_corr(freqhop_state* s) {
  for (float& c : s->corr) c = 0.0f;
}

// The second-harmonic states restart from 0 whichever way the model switches.
void set_measurement(pulseox23_state* model, const float* H) {
  // The byte count comes from pulseox23_H, so both matrices must have the same size.
  memcpy(model->eke.H, H, sizeof(pulseox23_H));
  model->eke.x[3] = 0.0f;
  model->eke.x[4] = 0.0f;
}

}  // namespace

freqhop_state* freqhop_detector_get_instance() { return &g_freqhop; }

void freqhop_init(freqhop_state* s) {
  clear_corr(s);
  for (int& v : s->votes) v = 0;
}

int detect_freqhop(freqhop_state* s, pulseox23_state* model, float z0, int n, int motion) {
  if (motion) {
    // Motion discards the window's sums but keeps the votes.
    clear_corr(s);
    return 0;
  }
  const float* x = model->eke.x;
  s->corr[1] += z0 * x[0];
  s->corr[2] += z0 * x[3];
  s->corr[3] += z0 * x[5];
  if (n % kWindowSamples != 0) return 0;
  // corr[0] is never added to, so it competes as a constant 0.
  const int winner = indxOfMax(s->corr, 4);
  // A lost window costs one vote, never below 0, so 12 wins and 2 later losses leave 10.
  for (int i = 0; i < 4; ++i) {
    if (i == winner)
      s->votes[i] += 1;
    else if (s->votes[i] > 0)
      s->votes[i] -= 1;
  }
  clear_corr(s);
  if (s->votes[2] >= kVotesToEngage || s->votes[3] >= kVotesToEngage) {
    // Cleared so that another engagement needs ten new votes.
    for (int& v : s->votes) v = 0;
    freqhop_engage(model);
    return 1;
  }
  return 0;
}

void freqhop_engage(pulseox23_state* model) { set_measurement(model, kHopH); }

void freqhop_disengage(pulseox23_state* model) { set_measurement(model, pulseox23_H); }
