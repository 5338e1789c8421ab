#ifndef HRSPO2_CHANNEL_H
#define HRSPO2_CHANNEL_H

// Optical channel front end (normalise, low-pass, detrend, amplitude) and
// the automatic gain control that watches each colour's raw DC level.

#include "filters.h"

constexpr int kChannelLpRingLength = 323;
constexpr int kChannelDetrendedRingLength = 1101;
constexpr int kChannelStatsWindow = 301;

enum { CHANNEL_IR = 0, CHANNEL_R = 1 };

struct channel_state {
  float lp_ring[kChannelLpRingLength];
  float detrended_ring[kChannelDetrendedRingLength];
  float stat_mean;
  float stat_std;
  float stat_var;
  float ac_amplitude;  // fraction of full scale
  float detrended;
  float dc_level;      // fraction of full scale
  float dc_slope;
  sos_state hfcut;
  hilbert_state hilbert;
};

struct agc_state {
  sos_state dc_filter;
  int period;   // decides every period-th sample
  int request;  // pending LED steps: > 0 more current, < 0 less
  float level;  // last filtered raw level
};

extern const float hfcut_b[6];
extern const float hfcut_a[6];
extern const float agc_b[6];
extern const float agc_a[6];

channel_state* channel_get_instance(int id);
void channel_init(int id, float x0, int prefill, int clear);
void channel_frontend(channel_state* ch, float x, int n, int length);
float channel_stats(channel_state* ch, int n, int length, int window);

agc_state* agc_get_instance(int id);
void agc_init(agc_state* s);
int agc(float x, agc_state* s, int n);
int agc_ack(agc_state* s);

#endif
