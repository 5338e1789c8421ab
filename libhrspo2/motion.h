#ifndef HRSPO2_MOTION_H
#define HRSPO2_MOTION_H

// Accelerometer front end: tilt compensation, motion activity and the comb
// of notches at multiples of half the motion frequency.

#include "filters.h"
#include "freqtrack.h"

constexpr int kCombChannels = 2;
constexpr int kCombNotches = 8;
constexpr int kCombStages = 4;
constexpr int kCombPrimePasses = 2000;

struct accel_state {
  float raw[3];
  sos_state bias[3];
  float tilted[3];  // gravity frame; tilted[2] is vertical
};

struct motion_state {
  sos_state filter;
  float magnitude;
  float activity;
};

struct motion_comp_state {
  float comb_freq;
  freqtrack_state tracker;
  iir_state comb[kCombChannels][kCombNotches][kCombStages];
  int started;
  int primed;
  float accel_amp;
  float engage_thr;
  float release_thr;
  int engaged;
};

extern const float accel_bias_b[6];
extern const float accel_bias_a[6];
extern const float motion_b[6];
extern const float motion_a[6];
// Notch sections k = 1..8 at index k-1, shared by both channels.
extern float comb_b[kCombNotches * 3];
extern float comb_a[kCombNotches * 3];

accel_state* accel_get_instance();
void accel_init();
void accel_frontend(float x, float y, float z);
void tilt_compensate();

motion_state* motion_get_instance();
void motion_init();
float motion_frontend(accel_state* a);

motion_comp_state* motion_comp_get_instance();
void motion_comp_init();
void motion_comp_freqtrack(accel_state* a, float hr_omega, float T);
void set_comb_coefs(float* b, float* a, float w0);
void motion_comp(float* out, const float* in, int nch);

#endif
