/*
 * Turns each raw infrared and red sample, with its acceleration, into heart-rate and SpO2 state.
 * toplevel_init picks the part's parameters and seeds the channels; after that toplevel runs once
 * per sample. Motion holds and comb compensation come first, then the channel results decide
 * between the tracking back end and a no-signal path that tells a desk from heavy pressure. The
 * stages talk through g_toplevel, the channel instances and the status globals, so their order is
 * part of the design.
 */
#include "toplevel.h"

#include <math.h>

#include "channel.h"
#include "filters.h"
#include "hrm_settings.h"
#include "measurement.h"
#include "motion.h"
#include "numerics.h"
#include "pulseox23.h"
#include "pulseox_backend.h"
#include "sp02_buffer.h"

// toplevel_init does not touch these globals. If several stages set g_status in one sample, the
// last write wins.
int g_status = 0;
int g_motion_count = 0;
int prev_finger_detected = 0;
int prev_desk_flag = 0;
int prev_strong_pressure_flag = 0;
int strong_pressure_flag = 0;

namespace {

// signal_wait starts at 100 and context at 2, so the first sample is judged by the third activity
// threshold, 10.
const toplevel_state kToplevelImage = {
    "RC-4.2d for OS21 using EKE23", 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};

const params kOlderPartParams = {
    5.54611349f, -40.5814323f, 115.749596f, 100, 70, 0.01f, 0.5f,
    {0.000366199994f, 0.000366199994f}, 0.000366199994f, 9.15499986e-05f, 2.28900008e-05f,
    0.0122100003f, 0, {1, 5, 10}, 1.5f, 0.4f, 1.25f};

// Strong motion raises the infrared amplitude floor fourfold here, from 0.000183 to 0.000732; the
// older part uses one floor for both contexts.
const params kNewerPartParams = {
    6.76914215f, -51.2388f, 115.463394f, 100, 70, 0.01f, 0.25f,
    {0.000183099997f, 0.000732399989f}, 0.000183099997f, 4.57749993e-05f, 1.71675001e-05f,
    0.00610500015f, 0, {1, 5, 10}, 1.5f, 0.75f, 1.25f};

toplevel_state g_toplevel = kToplevelImage;
params g_params = kOlderPartParams;
average_state* g_hr_avg = hr_get_average();
average_state* g_r_avg = R_get_average();

constexpr float kOmegaProcessNoise = 1e-8f;
constexpr float kContextAmpFactor = 8;
constexpr double kContextMinHz = 1.5;
constexpr int kActivityDetectedCnt = 100;
constexpr int kMotionStatusCount = 199;
constexpr int kStrongPressureCount = 200;
constexpr int kPressureFirstSample = 1262;

void count_down(int* hold) {
  if (*hold > 0) --*hold;
}

// Acceleration, motion activity and its holds.
void motion_flags(toplevel_state* t, const toplevel_input* in) {
  accel_frontend(in->ax, in->ay, in->az);
  motion_state* m = motion_get_instance();
  // The old activity must be read before motion_frontend runs. Until detected_cnt passes 100 it
  // counts as 0, so each active sample looks like a new onset and reloads the countdown below.
  float prev = detected_cnt > kActivityDetectedCnt ? m->activity : 0;
  float a = motion_frontend(accel_get_instance());
  // context still holds the previous sample's choice, because compensate_motion runs later.
  float thr = g_params.activity_thr[t->context];
  if (a > thr) {
    t->motion_hold = kShortHold;
    if (prev <= thr) {
      // The onset loads 199 and the next 199 active samples count it down, so status -2 comes on
      // the 200th active sample in a row. A quiet sample stops the count, and the next onset
      // reloads it.
      g_motion_count = kMotionStatusCount;
    } else if (g_motion_count > 0 && --g_motion_count == 0) {
      g_status = -2;
    }
  }
  // In context 1 the threshold above is 5 but activity_hi is 1.5, so this hold can start without
  // motion_hold.
  if (a > g_params.activity_hi) t->activity_hold = kLongHold;
}

// Comb compensation of the raw samples and the motion context.
void compensate_motion(toplevel_state* t, const toplevel_input* in, float* out) {
  motion_comp_state* mc = motion_comp_get_instance();
  motion_comp_freqtrack(accel_get_instance(), pulseox23_get_instance()->omega_out, g_params.T);
  const float raw[2] = {in->ir, in->red};
  motion_comp(out, raw, 2);
  // comb_freq is in radians per sample: with T at 0.01 the 1.5 Hz limit is about 0.094.
  bool strong = mc->accel_amp > kContextAmpFactor * mc->engage_thr &&
                static_cast<double>(mc->comb_freq) >
                    kHrmTwoPi * static_cast<double>(g_params.T) * kContextMinHz;
  t->context = strong ? 1 : 0;
}

// Channel front ends, amplitudes, quadrature and correlation.
void channel_stage(toplevel_state* t, const float* comp, int n) {
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  channel_frontend(ir, comp[0], n, kChannelLpRingLength);
  channel_frontend(red, comp[1], n, kChannelLpRingLength);
  update_sp02_buffer(red->dc_level / ir->dc_level, n);
  // The old amplitudes are kept to catch the fall through ac_thr; a signal that merely stays low
  // does not restart the hold.
  float old_ir = t->ac_ir, old_red = t->ac_red;
  t->ac_ir = channel_stats(ir, n, kChannelDetrendedRingLength, kChannelStatsWindow);
  t->ac_red = channel_stats(red, n, kChannelDetrendedRingLength, kChannelStatsWindow);
  float thr = g_params.ac_thr;
  if ((t->ac_ir < thr && old_ir > thr) || (t->ac_red < thr && old_red > thr))
    t->spo2_motion = kLongHold;
  hilbertFIR(&ir->hilbert, ir->detrended, n);
  hilbertFIR(&red->hilbert, red->detrended, n);
  t->correlation = corrcoef(ir->lp_ring, red->lp_ring, kChannelLpRingLength, n,
                            kChannelLpRingLength, ir->dc_level, red->dc_level);
  t->corr_flag = t->correlation < g_params.corr_min;
}

// Baseline slope limits, scaled up for strong pulses.
void slope_flags(toplevel_state* t) {
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  float l1 = g_params.slope_hr, l2 = g_params.slope_spo2;
  // Strong pulses widen the limits only while no hold runs. On the older part an amplitude above
  // 0.0061 triples slope_hr to about 0.000275, and one above 0.0031 doubles it. During a hold the
  // base limits apply, so a smaller slope is enough to renew it.
  if (t->hr_motion == 0) {
    if (ir->ac_amplitude > 0.5f * g_params.ac_ref) {
      l1 *= 3;
      l2 *= 3;
    } else if (ir->ac_amplitude > 0.25f * g_params.ac_ref) {
      l1 *= 2;
      l2 *= 2;
    }
  }
  if (fabsf(ir->dc_slope) > l1) t->hr_motion = kShortHold;
  if (fabsf(ir->dc_slope) > l2 || fabsf(red->dc_slope) > l2) t->spo2_motion = kLongHold;
  // Holds set in this sample are already counted down here, so with_signal first sees 382 for a
  // short hold and 623 for a long one.
  count_down(&t->hr_motion);
  count_down(&t->spo2_motion);
  count_down(&t->motion_hold);
  count_down(&t->activity_hold);
}

// A usable signal; the back end runs once the wait is over.
void with_signal(toplevel_state* t, int n) {
  // From 100, the first 99 calls return and the 100th goes on; at 0 every call goes on. As no call
  // comes before count 324, the back end first runs at count 423 at the earliest.
  if (t->signal_wait > 0 && --t->signal_wait != 0) return;
  count_down(&t->no_signal_count);
  pulseox23_state* tracker = pulseox23_get_instance();
  tracker->eke.Q[2 * tracker->eke.n + 2] = kOmegaProcessNoise;
  int motion = t->hr_motion > 0 ? 1 : t->motion_hold > 0 ? 1 : 0;
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  t->hrm_result = pulseox_backend_HRM(ir, red, n, g_params.T, g_params.noise_scale, motion);
  // A zero result while tracking keeps the last omega; it is cleared only once tracking has ended.
  if (t->hrm_result != 0) {
    t->hr_omega = tracker->omega_out;
    t->beat_period = t->hr_omega != 0 ? static_cast<float>(kHrmTwoPi * g_params.T / t->hr_omega) : 0;
  } else if (!tracker->tracking) {
    t->hr_omega = 0;
    t->hr_omega_avg = 0;
  }
  if (t->hr_omega != 0 && prev_finger_detected == 0) {
    g_status = -10;
    prev_finger_detected = 1;
  }
  // The caller checked only the infrared channel, so red is checked here. A ratio of 0 means none,
  // and update_averages leaves it out of the average.
  if (red->dc_level > g_params.dc_min && red->ac_amplitude > g_params.ac_thr) {
    int hold = t->spo2_motion > 0 || t->activity_hold > 0;
    t->r_ratio = pulseox_backend_SP02(ir, red, n, hold);
  } else {
    t->r_ratio = 0;
  }
  prev_strong_pressure_flag = 0;
}

void reset_tracking(toplevel_state* t) {
  pulseox_backend_init();
  t->hr_omega = 0;
  t->hr_omega_avg = 0;
}

// A finger that gives no pulse is either resting on a desk
// (channels uncorrelated) or pressed too hard (correlated but flat).
void desk_or_pressure(toplevel_state* t, int n) {
  if (t->corr_flag) {
    if (prev_desk_flag == 0) {
      prev_desk_flag = 1;
      g_status = -5;
      prev_strong_pressure_flag = 0;
    }
  } else if (n > kPressureFirstSample) {
    // The countdown is 0 both when idle and when finished, so the old value is needed to see the
    // step from 1 to 0. A new spell loads 200, and 200 further calls bring status -4.
    int before = strong_pressure_flag;
    count_down(&strong_pressure_flag);
    if (prev_strong_pressure_flag == 0) {
      prev_strong_pressure_flag = 1;
      strong_pressure_flag = kStrongPressureCount;
      prev_desk_flag = 0;
    }
    if (before == 1 && strong_pressure_flag == 0) g_status = -4;
  }
}

// No usable signal.
void without_signal(toplevel_state* t, int n) {
  bool reset = false;
  // Both parts set no_signal_max to 0, so a single sample without a signal restarts the full wait
  // of 100.
  if (++t->no_signal_count > g_params.no_signal_max) {
    t->signal_wait = 100;
    if (pulseox23_get_instance()->tracking) {
      t->no_signal_count = 0;
      reset_tracking(t);
      reset = true;
    }
  }
  if (!reset && static_cast<double>(t->hr_omega) > kHrmOmegaMax) reset_tracking(t);
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  if (ir->dc_level <= g_params.dc_min || n < kFirstSignalSample) {
    prev_strong_pressure_flag = 0;
    prev_desk_flag = 0;
  } else if (t->hr_motion == 0) {
    // Desk and pressure are judged only with a finger present and a steady baseline, since a slope
    // hold makes the correlation a poor guide.
    desk_or_pressure(t, n);
  }
}

// The averages and the SpO2 percentage while tracking.
void update_averages(toplevel_state* t) {
  if (!pulseox23_get_instance()->tracking) {
    t->spo2 = 0;
    return;
  }
  t->hr_omega_avg = average(g_hr_avg, t->hr_omega);
  if (t->r_ratio != 0) {
    t->r_ratio_avg = average(g_r_avg, t->r_ratio);
    t->spo2 = spo2_from_ratio(&g_params, t->r_ratio_avg);
  }
}

}  // namespace

float spo2_from_ratio(const params* p, float r) {
  // With the older part's values a ratio of 0.5 gives about 96.8, while 0.3 gives about 104.1 and
  // is clamped to 100.
  float s = (r * p->spo2_a) * r + r * p->spo2_b + p->spo2_c;
  return fminf(fmaxf(s, p->spo2_min), p->spo2_max);
}

toplevel_state* toplevel_get_instance() { return &g_toplevel; }
params* toplevel_get_params() { return &g_params; }

void toplevel_init(const toplevel_input* in) {
  g_toplevel = kToplevelImage;
  g_hr_avg = hr_get_average();
  g_r_avg = R_get_average();
  g_params = hrm_is_newer_part() ? kNewerPartParams : kOlderPartParams;
  channel_init(CHANNEL_IR, in->ir, kChannelLpRingLength, kChannelDetrendedRingLength);
  channel_init(CHANNEL_R, in->red, kChannelLpRingLength, kChannelDetrendedRingLength);
  pulseox_backend_init();
  agc_init(agc_get_instance(CHANNEL_R));
  agc_init(agc_get_instance(CHANNEL_IR));
  accel_init();
  motion_init();
  motion_comp_init();
}

void toplevel(const toplevel_input* in) {
  toplevel_state* t = &g_toplevel;
  // Every stage gets the same sample index, starting at 0; count moves on only after the last of
  // them.
  const int n = t->count;
  motion_flags(t, in);
  float comp[2];
  compensate_motion(t, in, comp);
  channel_stage(t, comp, n);
  slope_flags(t);
  // The gain control judges the raw counts, not the compensated samples.
  t->agc_flag_r = agc(in->red, agc_get_instance(CHANNEL_R), n);
  t->agc_flag_ir = agc(in->ir, agc_get_instance(CHANNEL_IR), n);

  channel_state* ir = channel_get_instance(CHANNEL_IR);
  // ac_min has two entries, so compensate_motion must have replaced the initial context of 2 by
  // now.
  bool signal = ir->dc_level > g_params.dc_min &&
                ir->ac_amplitude > g_params.ac_min[t->context] && n >= kFirstSignalSample;
  if (signal) {
    with_signal(t, n);
  } else {
    without_signal(t, n);
  }
  update_averages(t);
  t->count = n + 1;
}
