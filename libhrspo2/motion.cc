/*
 * Turns each accelerometer sample into a gravity-aligned acceleration and an activity level, and
 * filters motion out of the channels given to motion_comp. accel_frontend must run first for a
 * sample, since motion_frontend reads its raw values and motion_comp_freqtrack its vertical axis.
 * motion_comp_freqtrack then decides whether the comb is engaged and where its notches sit, and
 * motion_comp acts on that. All state sits in three file-level instances and the comb tables, so
 * every caller shares one stream.
 */
#include "motion.h"

#include <math.h>

#include "comb_priming.h"
#include "hrm_settings.h"

// Gravity estimate per axis: very narrow low-pass, unit gain at DC.
const float accel_bias_b[6] = {3.82011058e-05f, 2.81144839e-05f, 3.82011058e-05f,
                               1.0f,            -0.915937841f,   1.0f};
const float accel_bias_a[6] = {1.0f, -1.82616949f, 0.835385144f, 1.0f, -1.91658747f, 0.928883493f};
// Band limit of the magnitude change; unit gain at DC.
const float motion_b[6] = {1.58010698e-05f, -9.41703638e-06f, 1.58010698e-05f,
                           1.0f,            -1.65999734f,     1.0f};
const float motion_a[6] = {1.0f, -1.91161931f, 0.914025247f, 1.0f, -1.96058619f, 0.963721693f};

// Notch k sits at k times the base angle once set_comb_coefs has run; the
// coefficients outlive re-initialisation.
float comb_b[kCombNotches * 3] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1,
                                  1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1};
// The outer terms add up to 2 here as in comb_b, so an equal middle term c in both gives (2 + c) /
// (2 + c) = 1 at zero frequency: a steady level passes the comb unchanged.
float comb_a[kCombNotches * 3] = {
    1.00261796f, 0, 0.997381985f, 1.00261796f, 0, 0.997381985f, 1.00261796f, 0, 0.997381985f,
    1.00261796f, 0, 0.997381985f, 1.00261796f, 0, 0.997381985f, 1.00261796f, 0, 0.997381985f,
    1.00261796f, 0, 0.997381985f, 1.00261796f, 0, 0.997381985f};

namespace {

constexpr float kGravity = 9.8f;

accel_state g_accel;
motion_state g_motion;
motion_comp_state g_motion_comp;

void biquad_pair_init(sos_state* s) {
  s->nsections = 2;
  for (iir_state& sec : s->section) sec.ntaps = 3;
  sos_filter_init(s, 0.0f);
}

float narrowed_cos(float angle) { return static_cast<float>(cos(static_cast<double>(angle))); }
float narrowed_sin(float angle) { return static_cast<float>(sin(static_cast<double>(angle))); }

}  // namespace

accel_state* accel_get_instance() { return &g_accel; }

void accel_init() {
  for (sos_state& b : g_accel.bias) biquad_pair_init(&b);
}

void accel_frontend(float x, float y, float z) {
  g_accel.raw[0] = x;
  g_accel.raw[1] = y;
  g_accel.raw[2] = z;
  tilt_compensate();
}

// The angles come from the low-passed gravity but turn the raw sample, so fast motion stays in the
// result. With gravity and sample both (0, 9.8, 0), phi is 90 degrees and theta 0, which gives
// tilted = (0, 0, 9.8).
void tilt_compensate() {
  float g[3];
  for (int i = 0; i < 3; ++i) g[i] = sos_filter(g_accel.raw[i], accel_bias_b, accel_bias_a, &g_accel.bias[i]);
  const float phi = static_cast<float>(atan2(static_cast<double>(g[1]), static_cast<double>(g[2])));
  const float cphi = narrowed_cos(phi), sphi = narrowed_sin(phi);
  // Length of gravity in the y-z plane; it is not negative, so theta stays within 90 degrees
  // either way.
  const float down = g[1] * sphi + g[2] * cphi;
  const float theta = static_cast<float>(atan2(static_cast<double>(g[0]), static_cast<double>(down)));
  const float ctheta = narrowed_cos(theta), stheta = narrowed_sin(theta);
  const float x = g_accel.raw[0], y = g_accel.raw[1], z = g_accel.raw[2];
  g_accel.tilted[0] = x * ctheta - (sphi * stheta) * y - (cphi * stheta) * z;
  g_accel.tilted[1] = cphi * y - sphi * z;
  g_accel.tilted[2] = stheta * x + (sphi * ctheta) * y + (cphi * ctheta) * z;
}

motion_state* motion_get_instance() { return &g_motion; }

void motion_init() { biquad_pair_init(&g_motion.filter); }

// Works on the raw magnitude, which turning the device does not alter: a steady 9.8 gives a change
// of 0. motion_init leaves the stored magnitude alone, so the first change after it is taken
// against the last sample before it.
float motion_frontend(accel_state* a) {
  const float x = a->raw[0], y = a->raw[1], z = a->raw[2];
  const float mag = static_cast<float>(sqrt(static_cast<double>(x * x + y * y + z * z)));
  const float change = fabsf(g_motion.magnitude - mag);
  g_motion.magnitude = mag;
  g_motion.activity = sos_filter(change, motion_b, motion_a, &g_motion.filter);
  return g_motion.activity;
}

motion_comp_state* motion_comp_get_instance() { return &g_motion_comp; }

void motion_comp_init() {
  motion_comp_state* s = &g_motion_comp;
  freqtrack_init(&s->tracker, kFreqtrackOmegaLo, kFreqtrackOmegaHi);
  for (auto& channel : s->comb)
    for (auto& notch : channel)
      for (iir_state& stage : notch) {
        stage.ntaps = 3;
        iir_filter_init(&stage, 0.0f);
      }
  s->comb_freq = 0.0f;
  s->started = 0;
  s->primed = 0;
  s->engaged = 0;
  s->accel_amp = 0.0f;
  s->engage_thr = 3.0f;
  s->release_thr = 2.0f;
}

void motion_comp_freqtrack(accel_state* a, float hr_omega, float T) {
  (void)hr_omega;  // the comb follows the motion alone
  motion_comp_state* s = &g_motion_comp;
  float* x = s->tracker.eke.x;
  // Seeds the tracker before its first step only: gravity in x[3] and one cycle per second, as
  // radians per sample, in x[2].
  if (!s->started) {
    x[3] = kGravity;
    x[2] = static_cast<float>(static_cast<double>(T) * kHrmTwoPi);
  }
  const float omega = freqtrack_eke(&s->tracker, &a->tilted[2], T);
  if (!s->started) {
    s->comb_freq = omega;
    s->started = 1;
  }
  const float energy = x[0] * x[0] + x[1] * x[1];
  s->accel_amp = static_cast<float>(0.99 * static_cast<double>(s->accel_amp) +
                                    0.01 * sqrt(static_cast<double>(energy)));
  // Two thresholds keep the comb from chattering: it engages above 3 and stays engaged until the
  // average falls to 2 or below. From zero, a steady amplitude of 4 needs 138 samples to pass 3,
  // as 4 * (1 - 0.99^138) is just above it.
  const float threshold = s->engaged ? s->release_thr : s->engage_thr;
  if (s->accel_amp > threshold) {
    s->engaged = 1;
    if (omega != s->comb_freq) {
      s->comb_freq = omega;
      // Half the motion frequency is the base, so notch 2 falls on the motion itself and notch 8
      // on four times it.
      set_comb_coefs(comb_b, comb_a, omega * 0.5f);
    }
  } else {
    s->engaged = 0;
  }
}

// Writes only the middle terms, which put a zero on the unit circle at k * w0. For w0 = 0.1, notch
// 2 gets -2 cos(0.2), about -1.96.
void set_comb_coefs(float* b, float* a, float w0) {
  for (int k = 1; k <= kCombNotches; ++k) {
    const float angle = static_cast<float>(k) * w0;
    const float c = static_cast<float>(-2.0 * cos(static_cast<double>(angle)));
    b[(k - 1) * 3 + 1] = c;
    a[(k - 1) * 3 + 1] = c;
  }
}

namespace {

float comb_pass(iir_state (*channel)[kCombStages], float value) {
  for (int k = 0; k < kCombNotches; ++k)
    for (int stage = 0; stage < kCombStages; ++stage)
      value = iir_filter(value, comb_b + k * 3, comb_a + k * 3, &channel[k][stage]);
  return value;
}

}  // namespace

void motion_comp(float* out, const float* in, int nch) {
  motion_comp_state* s = &g_motion_comp;
  if (nch > kCombChannels) nch = kCombChannels;
  if (!s->engaged) {
    // Clears the notch states once after a release, so that the next engagement does not start
    // from old history.
    if (s->primed) {
      for (auto& channel : s->comb)
        for (auto& notch : channel)
          for (iir_state& stage : notch) iir_filter_init(&stage, 0.0f);
      s->primed = 0;
    }
    for (int c = 0; c < nch; ++c) out[c] = in[c];
    return;
  }
  if (!s->primed) {
    // Settle the notches at the present level so the switch-in is quiet.
    comb_prime(s->comb, nch, in, kCombPrimePasses);
    s->primed = 1;
  }
  for (int c = 0; c < nch; ++c) out[c] = comb_pass(s->comb[c], in[c]);
}
