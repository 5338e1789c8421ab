// Recorded outputs of the signal core on a fixed synthetic measurement. The
// values were taken on the x86_64 host; every target must reproduce them bit
// for bit, so a change of arithmetic order or a fused multiply-add shows here.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <ios>

#include "channel.h"
#include "freqhop.h"
#include "hrm_settings.h"
#include "init_estimate.h"
#include "motion.h"
#include "numerics.h"
#include "pulseox23.h"
#include "recorded_digest.h"

namespace {

using recorded_test::Digest;
using recorded_test::Phasor;

// One digest per stage, so a mismatch names the stage where the arithmetic changed. The four
// floats have no initial value and are filled only at the end of RunMeasurement.
struct Recording {
  Digest motion, comb, channel, stats, hilbert, corr, agc, tracker, freqtrack;
  float omega, accel_amp, ac_ir, corr_last;
};

// Feeds one synthetic measurement through the stages by hand, in an order where each stage reads
// what an earlier one has just left in its shared instance. Moving a call or an Add changes the
// digests even when the arithmetic is the same.
Recording RunMeasurement(int part_type, int samples) {
  hrs4400_part_type = part_type;
  hrm_set_part_limits();
  // Fixes the drand48 sequence, so that random draws repeat from run to run and the digests stay
  // comparable.
  srand48(7);
  Recording r;
  // 1.2 Hz pulse (72 per minute) and a 2 Hz wrist swing at 100 samples/s.
  Phasor pulse{0.997158235f, 0.0753268f};
  // Each pair is the cosine and sine of the angle turned per sample: 2 Hz at 100 samples/s gives
  // 2*pi*2/100 = 0.12566 rad, hence 0.992115 and 0.125333.
  Phasor swing{0.992114701f, 0.125333234f};
  const float dc = 0.7f * float(MAXCOUNT);
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  // What survives re-initialisation starts as after loading.
  sos_filter_init(&ir->hfcut, 0.0f);
  sos_filter_init(&red->hfcut, 0.0f);
  // Coefficients lie in threes, one group per notch; only the middle one of each group is cleared.
  for (int k = 0; k < kCombNotches; ++k) comb_b[3 * k + 1] = comb_a[3 * k + 1] = 0.0f;
  motion_get_instance()->magnitude = 0.0f;
  pulseox23_state* hr = pulseox23_get_instance();
  freqhop_disengage(hr);
  hr->hop_count = 0;
  channel_init(CHANNEL_IR, dc, 323, 1101);
  channel_init(CHANNEL_R, 0.8f * dc, 323, 1101);
  agc_init(agc_get_instance(CHANNEL_IR));
  agc_init(agc_get_instance(CHANNEL_R));
  accel_init();
  motion_init();
  motion_comp_init();
  // omega_out goes into the freqtrack digest from the first sample on, so a value left by an
  // earlier run must not remain here.
  motion_comp_get_instance()->tracker.omega_out = 0.0f;
  pulseox23_eke_init(hr, 0.08f);
  init_init();
  for (int n = 0; n < samples; ++n) {
    pulse.Step();
    swing.Step();
    // re*re - im*im is the cosine of the doubled angle, which adds a second harmonic of 0.3
    // without calling cos.
    const float beat = pulse.re + 0.3f * (pulse.re * pulse.re - pulse.im * pulse.im);
    accel_frontend(0.5f * swing.im, 1.0f, 9.7f + 8.0f * swing.re);
    accel_state* a = accel_get_instance();
    r.motion.Add(motion_frontend(a));
    r.motion.Add(a->tilted[0]);
    r.motion.Add(a->tilted[2]);
    // hr->omega_out is still the rate from the previous sample, because the pulse filter runs
    // further down; at n = 0 it is the 0.08 given to pulseox23_eke_init.
    motion_comp_freqtrack(a, hr->omega_out, 0.01f);
    r.freqtrack.Add(motion_comp_get_instance()->tracker.omega_out);
    const float in[2] = {dc + 0.01f * dc * beat + 50.0f * swing.re,
                         0.8f * dc + 0.006f * dc * beat + 40.0f * swing.re};
    float out[2];
    motion_comp(out, in, 2);
    r.comb.Add(out[0]);
    r.comb.Add(out[1]);
    channel_frontend(ir, out[0], n, 323);
    channel_frontend(red, out[1], n, 323);
    r.channel.Add(ir->detrended);
    r.channel.Add(ir->dc_level);
    r.channel.Add(red->dc_slope);
    r.stats.Add(channel_stats(ir, n, 1101, 301));
    r.stats.Add(channel_stats(red, n, 1101, 301));
    hilbertFIR(&ir->hilbert, ir->detrended, n);
    r.hilbert.Add(ir->hilbert.quadrature);
    r.corr.Add(corrcoef(ir->lp_ring, red->lp_ring, 323, n, 323, ir->dc_level, red->dc_level));
    // The gain control sees the raw input in[0], not the comb output that feeds the channels.
    r.agc.Add(float(agc(in[0], agc_get_instance(CHANNEL_IR), n)));
    r.agc.Add(agc_get_instance(CHANNEL_IR)->level);
    // ac_amplitude is the divisor below, so it must be positive before the filter may run.
    if (n >= 324 && ir->ac_amplitude > 0) {
      const float z[2] = {ir->hilbert.delayed / ir->ac_amplitude,
                          ir->hilbert.quadrature / ir->ac_amplitude};
      hr->eke.Q[2 * 9 + 2] = 1e-8f;
      r.tracker.Add(pulseox23_eke(hr, z, 0.01f, 0, 1.25f));
      r.tracker.Add(float(detect_freqhop(hr->freqhop, hr, z[0], n, 0)));
      r.tracker.Add(initial_frequency_estimate(ir, n, hr->omega_out));
    }
  }
  // The run must have gone through the comb and the start-up estimate.
  EXPECT_EQ(motion_comp_get_instance()->primed, 1);
  EXPECT_EQ(init_get_instance()->initialized, 1);
  r.omega = hr->omega_out;
  r.accel_amp = motion_comp_get_instance()->accel_amp;
  r.ac_ir = ir->ac_amplitude;
  // Same window and index as the last pass of the loop, n = 2999 for 3000 samples.
  r.corr_last = corrcoef(ir->lp_ring, red->lp_ring, 323, samples - 1, 323, ir->dc_level,
                         red->dc_level);
  return r;
}

// The order of got, names and the expected list must agree. Floats are compared exactly, and a
// failure prints the value in hex form, which loses no bits.
void ExpectRecorded(const Recording& r, const uint32_t (&expected)[9], const float (&last)[4]) {
  const uint32_t got[9] = {r.motion.h,  r.comb.h, r.channel.h, r.stats.h,    r.hilbert.h,
                           r.corr.h,    r.agc.h,  r.tracker.h, r.freqtrack.h};
  const char* names[9] = {"motion", "comb",    "channel", "stats",    "hilbert",
                          "corr",   "agc",     "tracker", "freqtrack"};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(got[i], expected[i]) << names[i] << " 0x" << std::hex << got[i];
  const float got_last[4] = {r.omega, r.accel_amp, r.ac_ir, r.corr_last};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(got_last[i], last[i]) << i << " " << std::hexfloat << got_last[i];
}

// The recorded omega 0x1.36ac3cp-4 is about 0.07585 rad per sample, or 0.07585 * 6000 / (2*pi) =
// 72.4 beats per minute, close to the 72 put in.
TEST(Recorded, OlderPartMeasurementIsBitIdentical) {
  testing::internal::CaptureStderr();  // the start-up estimate reports there
  const Recording r = RunMeasurement(0, 3000);
  // Ends the capture and drops the text; gtest permits one stderr capture at a time, so the next
  // test could not start its own otherwise.
  testing::internal::GetCapturedStderr();
  ExpectRecorded(r,
                 {0x4de88e3e, 0x240c2271, 0xb80d95f8, 0xcfc4a0c5, 0x99cd65e4, 0xff510c6a,
                  0x522089f0, 0x652b689a, 0xcd38cb7a},
                 {0x1.36ac3cp-4f, 0x1.fb4206p+2f, 0x1.a8a5cap-8f, 0x1.fffd82p-1f});
}

// The motion and freqtrack digests equal those of the older part, as the accelerometer input is
// the same; the digests of the stages fed with counts differ.
TEST(Recorded, NewerPartMeasurementWithDitherIsBitIdentical) {
  testing::internal::CaptureStderr();
  const Recording r = RunMeasurement(4, 3000);
  testing::internal::GetCapturedStderr();
  ExpectRecorded(r,
                 {0x4de88e3e, 0xd56f39e4, 0x1c6cf7d1, 0xeced666f, 0x2009f4b4, 0x79dfeb40,
                  0x2ab030fe, 0xbbd251a7, 0xcd38cb7a},
                 {0x1.36ae6p-4f, 0x1.fb4206p+2f, 0x1.a86be8p-8f, 0x1.fff448p-1f});
}

}  // namespace
