#ifndef HRSPO2_TOPLEVEL_H
#define HRSPO2_TOPLEVEL_H

// The per-sample signal pipeline: motion front end, comb compensation, both
// channel front ends, statistics, motion and quality flags, AGC decisions,
// the heart-rate tracker and the SpO2 ratio. Results stay in the state.

#include "hrm_settings.h"

struct toplevel_input {
  float ir;   // raw counts
  float red;
  int unused0;  // carried for the host, never read by the pipeline
  int unused1;
  float ax, ay, az;  // m/s^2
};

struct toplevel_state {
  char version[32];
  int count;          // samples since the last init
  int hr_motion;      // hold: infrared baseline slope too steep
  int motion_hold;    // hold: activity above the context threshold
  int activity_hold;  // hold: activity above activity_hi
  int spo2_motion;    // hold: slope or amplitude fault of the SpO2 path
  int no_signal_count;
  int signal_wait;  // samples with a signal still to wait before the back end
  int agc_flag_r, agc_flag_ir;
  float hr_omega;  // rad/sample
  float hr_omega_avg;
  float beat_period;  // s
  float r_ratio;
  float r_ratio_avg;
  float spo2;  // percent
  float ac_ir, ac_red;
  float correlation;
  int corr_flag;
  int context;  // selects the activity and amplitude thresholds
  int hrm_result;
};

struct params {
  float spo2_a, spo2_b, spo2_c;
  float spo2_max, spo2_min;
  float T;
  float dc_min;      // infrared DC (fraction of full scale) of a present finger
  float ac_min[2];   // by context
  float ac_thr;
  float slope_hr;
  float slope_spo2;
  float ac_ref;
  int no_signal_max;
  float activity_thr[3];  // by context
  float activity_hi;
  float corr_min;
  float noise_scale;
};

// Hold lengths of the motion and fault flags, in samples.
constexpr int kShortHold = 383;
constexpr int kLongHold = 624;
// The back end needs a full low-pass ring before it runs.
constexpr int kFirstSignalSample = 324;

// Heart rate in beats per minute of an omega in radians per sample.
inline double omega_to_bpm(float omega) { return omega * 100.0 * 60.0 / kHrmTwoPi; }

// SpO2 in percent of an averaged ratio: the part's polynomial, clamped.
float spo2_from_ratio(const params* p, float r);

toplevel_state* toplevel_get_instance();
params* toplevel_get_params();

void toplevel_init(const toplevel_input* in);
void toplevel(const toplevel_input* in);

// What the pipeline tells the measurement: a status code for this sample,
// the motion status countdown and the finger, desk and pressure flags.
extern int g_status;
extern int g_motion_count;
extern int prev_finger_detected;
extern int prev_desk_flag;
extern int prev_strong_pressure_flag;
extern int strong_pressure_flag;

#endif
