/*
 * Estimates the pulse frequency from the spacing of autocorrelation peaks, at most once per 100
 * samples. Until a plausible value is found the window grows with each attempt; afterwards the
 * same estimate only checks whether tracking sits at twice the real rate. Both uses share g_init,
 * so init_init must run before a new measurement.
 */
#include "init_estimate.h"

#include <math.h>
#include <stdio.h>

#include "hrm_settings.h"

namespace {

init_state g_init;

constexpr int kTrySpacing = 100;  // one estimate per second
constexpr int kWindowStep = 100;
constexpr int kWindowInitialized = 400;
constexpr int kRecent = 5;
constexpr float kMinPeakHeight = 0.25f;
constexpr int kMinPeakDistance = 21;
constexpr int kMinPeaks = 4;
constexpr double kPi = 3.141592653589793;

double omega_to_bpm(float f) {
  // Radians per sample to beats per minute at 100 Hz: 0.0628 gives 60.
  return static_cast<double>(f * 0.5f) / kPi / static_cast<double>(0.01f) * 60.0;
}

bool all_recent_near_half(const init_state* s, float omega) {
  const double half = static_cast<double>(omega / 2.0f);
  const double tolerance = 0.05 * static_cast<double>(omega);
  for (float r : s->recent)
    if (fabs(static_cast<double>(r) - half) > tolerance) return false;
  return true;
}

}  // namespace

init_state* init_get_instance() { return &g_init; }

void init_init() {
  g_init.initialized = 0;
  g_init.next_try = 0;
  g_init.attempts = 0;
  for (float& r : g_init.recent) r = 0.0f;
}

float autocorr_peak_freq(channel_state* ir, int n, int N) {
  if (N > kAutocorrMaxLags) {
    fprintf(stderr, "#Autocorrelation size is too big.  Using max size.\n");
    N = kAutocorrMaxLags;
  }
  init_state* s = &g_init;
  autocorr(ir->detrended_ring, N + 1, kChannelDetrendedRingLength, n, s->acf);
  const int max_peaks = static_cast<int>(ceil(N * 0.0315));
  int count = 0;
  find_peaks(s->peaks, &count, s->acf, N, kMinPeakHeight, kMinPeakDistance, max_peaks,
             kAutocorrMaxLags / 2);
  if (count < kMinPeaks) return -1.0f;
  // Turns positions into spacings, from the top down so each predecessor is still unmodified.
  // Peaks at 79, 159, 239 and 319 become four times 80, and the result is 1/80 cycle per sample,
  // 75 BPM.
  for (int i = count - 1; i > 0; --i) s->peaks[i] -= s->peaks[i - 1];
  s->peaks[0] += 1;  // index to lag
  return 1.0f / median(s->peaks, count);
}

float initial_frequency_estimate(channel_state* ir, int n, float omega) {
  init_state* s = &g_init;
  if (n < s->next_try) return 0.0f;
  s->attempts += 1;
  s->next_try = n + kTrySpacing;
  const int limit = s->initialized ? kWindowInitialized : kAutocorrMaxLags;
  const int window = s->attempts * kWindowStep < limit ? s->attempts * kWindowStep : limit;
  float f = static_cast<float>(static_cast<double>(autocorr_peak_freq(ir, n, window)) * kHrmTwoPi);
  // The -1 for too few peaks becomes 0, which the range test below rejects.
  if (f < 0.0f) f = 0.0f;
  if (s->initialized) {
    s->recent[(s->attempts - 1) % kRecent] = f;
    // Five attempts since the last reset guarantee that no slot of recent is left over from
    // before.
    if (s->attempts > 4 && all_recent_near_half(s, omega)) {
      s->attempts = 0;
      fprintf(stderr, "#Half frequency detected.\n");
      return -1.0f;
    }
    return 0.0f;
  }
  if (static_cast<double>(f) < kHrmOmegaMin || static_cast<double>(f) > kHrmOmegaMax) {
    fprintf(stderr, "failed to initialize %.2f\n", omega_to_bpm(f));
    return 0.0f;
  }
  s->initialized = 1;
  s->attempts = 0;
  fprintf(stderr, "initializing to %3.2f BPM\n", omega_to_bpm(f));
  return f;
}
