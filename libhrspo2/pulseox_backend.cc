/*
 * Runs the heart-rate tracker through its life and forms the SpO2 ratio. Until tracking is set,
 * pulseox_backend_HRM only tries to seed the model from a frequency estimate; after that each call
 * checks for a doubled rate, steps the filter and resets everything if the result has run away.
 */
#include "pulseox_backend.h"

#include "freqhop.h"
#include "hrm_settings.h"
#include "init_estimate.h"
#include "pulseox23.h"
#include "sp02_buffer.h"

void pulseox_backend_init() {
  pulseox23_state* s = pulseox23_get_instance();
  pulseox23_eke_init(s, 0);
  init_init();
  s->omega_out = 0;
  s->tracking = 0;
  average_init(hr_get_average());
  sp02_init();
}

namespace {

// Refuses to start during motion or without a positive estimate; the caller then tries again on
// its next sample.
int start_tracking(pulseox23_state* s, channel_state* ir, int n, const float* z, int motion) {
  if (motion) return 0;
  float f = initial_frequency_estimate(ir, n, 0);
  if (f <= 0) return 0;
  s->eke.x[2] = f;
  s->omega_out = f;
  s->eke.x[0] = z[0];
  s->eke.x[1] = z[1];
  s->tracking = 1;
  return 1;
}

float covariance_trace(const eke_state& e) {
  float trace = 0;
  for (int i = 0; i < e.n; ++i) trace = static_cast<float>(trace + e.P[i * e.n + i]);
  return trace;
}

// A held hop lasts kFreqhopHoldSamples tracked samples, then the model gets
// its full measurement matrix back.
void hop_hold(pulseox23_state* s, float z0, int n, int motion) {
  if (s->hop_count > 0) {
    if (--s->hop_count == 0) freqhop_disengage(s);
  } else {
    // Looks for a new hop only when none is held; a result of 0 leaves the countdown at 0.
    s->hop_count =
        kFreqhopHoldSamples * detect_freqhop(freqhop_detector_get_instance(), s, z0, n, motion);
  }
}

}  // namespace

int pulseox_backend_HRM(channel_state* ir, channel_state* /*red*/, int n, float T, float c,
                        int motion) {
  pulseox23_state* s = pulseox23_get_instance();
  // Dividing by the AC amplitude keeps the tracker's input at a similar size for weak and strong
  // signals.
  const float z[2] = {ir->hilbert.delayed / ir->ac_amplitude,
                      ir->hilbert.quadrature / ir->ac_amplitude};
  if (!s->tracking) return start_tracking(s, ir, n, z, motion);

  if (initial_frequency_estimate(ir, n, s->omega_out) == -1) {
    // Locked onto twice the rate: start again from half of it.
    pulseox23_eke_init(s, s->omega_out * 0.5f);
    average_init(hr_get_average());
    return 1;
  }
  const float x0_before = s->eke.x[0];
  float omega = pulseox23_eke(s, z, T, motion, c);
  if (static_cast<double>(omega) > kHrmOmegaMax) {
    pulseox_backend_init();
    return 1;
  }
  if (covariance_trace(s->eke) > kTrackerTraceMax) {
    pulseox_backend_init();
    // Must follow the reset, which clears the count. It puts off hop detection for the first two
    // tracked samples after the restart.
    s->hop_count = 2;
  } else {
    hop_hold(s, z[0], n, motion);
  }
  return x0_before < 0 && s->eke.x[0] > 0 ? 1 : 0;
}

float pulseox_backend_SP02(channel_state* ir, channel_state* red, int n, int hold) {
  sp02* b = sp02_get_instance();
  if (hold) return b->last_r;
  // Slot n + 1 is the oldest in the ring: for n = 200 it is 201 mod 151 = 50, written at sample
  // 50.
  float r = (red->ac_amplitude / ir->ac_amplitude) / b->dc_ratio[(n + 1) % kSp02BufferLength];
  b->last_r = r;
  return r;
}
