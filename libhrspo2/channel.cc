#include "channel.h"

#include <math.h>
#include <stdio.h>

#include "hrm_settings.h"

// Anti-noise low-pass of the normalised signal; unit gain at DC.
const float hfcut_b[6] = {0.0230462272f, 0.0456585102f, 0.0230462272f, 1.0f, 1.89289808f, 1.0f};
const float hfcut_a[6] = {1.0f, -0.758304298f, 0.195921332f, 1.0f, -0.780558884f, 0.597685635f};
// Strong smoothing of the raw level for the gain decisions; unit gain at DC.
const float agc_b[6] = {0.00303978706f, 0.00586236082f, 0.00303978706f, 1.0f, 1.61697257f, 1.0f};
const float agc_a[6] = {1.0f, -1.23403418f, 0.402591139f, 1.0f, -1.44960594f, 0.705890954f};

namespace {

constexpr sos_state kBiquadPair = {{{{0, 0, 0}, {0, 0, 0}, 0, 3},
                                    {{0, 0, 0}, {0, 0, 0}, 0, 3},
                                    {{0, 0, 0}, {0, 0, 0}, 0, 3},
                                    {{0, 0, 0}, {0, 0, 0}, 0, 3}},
                                   2};

channel_state ch_IR = {{}, {}, 0, 0, 0, 0, 0, 0, 0, kBiquadPair, {}};
channel_state ch_R = {{}, {}, 0, 0, 0, 0, 0, 0, 0, kBiquadPair, {}};
agc_state agc_IR = {kBiquadPair, 5, 0, 0};
agc_state agc_R = {kBiquadPair, 5, 0, 0};

constexpr int kHfcutPrimeRuns = 100;

}  // namespace

channel_state* channel_get_instance(int id) {
  if (id == CHANNEL_IR) return &ch_IR;
  if (id == CHANNEL_R) return &ch_R;
  fprintf(stderr, "#Unsupported Feature\n");
  return nullptr;
}

void channel_init(int id, float x0, int prefill, int clear) {
  channel_state* ch = channel_get_instance(id);
  if (ch == nullptr) return;
  if (prefill > kChannelLpRingLength) prefill = kChannelLpRingLength;
  if (clear > kChannelDetrendedRingLength) clear = kChannelDetrendedRingLength;
  const float level = x0 / static_cast<float>(MAXCOUNT);
  ch->dc_level = 0.0f;
  ch->ac_amplitude = 0.0f;
  for (int i = 0; i < prefill; ++i) ch->lp_ring[i] = level;
  for (int i = 0; i < clear; ++i) ch->detrended_ring[i] = 0.0f;
  for (int i = 0; i < kHfcutPrimeRuns; ++i) sos_filter(level, hfcut_b, hfcut_a, &ch->hfcut);
  hilbert_init(&ch->hilbert);
}

void channel_frontend(channel_state* ch, float x, int n, int length) {
  // The smoother always spans the whole ring.
  (void)length;
  const float normalised = x / static_cast<float>(MAXCOUNT);
  ch->lp_ring[n % kChannelLpRingLength] = sos_filter(normalised, hfcut_b, hfcut_a, &ch->hfcut);
  sgolayFIR(ch->lp_ring, &ch->detrended, &ch->dc_level, &ch->dc_slope, n);
  ch->detrended_ring[n % kChannelDetrendedRingLength] = ch->detrended;
}

float channel_stats(channel_state* ch, int n, int length, int window) {
  if (length > kChannelDetrendedRingLength) length = kChannelDetrendedRingLength;
  int N = window < length ? window : length;
  const int k = n % length;
  float var = 0.0f;
  for (int i = 0; i < N; ++i) {
    const float v = ch->detrended_ring[(k + length - i) % length];
    const float d = v - ch->stat_mean;
    if (i < 2) {
      ch->stat_mean = ch->detrended_ring[k];
      var = 0.0f;
    } else {
      ch->stat_mean = ch->stat_mean + d / static_cast<float>(i);
      var = var + (v - ch->stat_mean) * d;
    }
  }
  ch->stat_var = var / static_cast<float>(N - 1);
  ch->stat_std = static_cast<float>(sqrt(static_cast<double>(ch->stat_var)));
  ch->ac_amplitude = static_cast<float>(static_cast<double>(ch->stat_std) * 1.4142135623730951);
  return ch->ac_amplitude;
}

agc_state* agc_get_instance(int id) {
  if (id == CHANNEL_IR) return &agc_IR;
  if (id == CHANNEL_R) return &agc_R;
  return nullptr;
}

void agc_init(agc_state* s) {
  sos_filter_init(&s->dc_filter, 0.0f);
  s->request = 0;
}

int agc(float x, agc_state* s, int n) {
  s->level = sos_filter(x, agc_b, agc_a, &s->dc_filter);
  if (n % s->period != 0) return s->request;
  if (s->level > static_cast<float>(HIGH_DC_WATERMARK)) return --s->request;
  if (s->level < static_cast<float>(LOW_DC_WATERMARK)) ++s->request;
  return s->request;
}

int agc_ack(agc_state* s) {
  if (s->request > 0)
    --s->request;
  else if (s->request < 0)
    ++s->request;
  return s->request;
}
