// The per-sample pipeline and the pulse-oximetry back end, driven directly.

#include <gtest/gtest.h>

#include <string>

#include "channel.h"
#include "freqhop.h"
#include "hrm_settings.h"
#include "init_estimate.h"
#include "measurement.h"
#include "pulseox23.h"
#include "pulseox_backend.h"
#include "sp02_buffer.h"
#include "toplevel.h"
#include "top_host.h"

namespace {

using top_test::Pulse;

// Runs toplevel on the library's shared instances, which outlive each test; SetUp therefore sets
// the part, its limits and the counters again before toplevel_init.
class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    hrs4400_part_type = 0;
    hrm_set_part_limits();
    detected_cnt = 0;
    g_status = 0;
    toplevel_input first = Input(45875);
    toplevel_init(&first);
  }
  // Both light channels get the same counts, and the last field holds gravity on one axis, so the
  // wrist is at rest.
  static toplevel_input Input(double ir) {
    return {static_cast<float>(ir), static_cast<float>(ir), 0, 0, 0, 0, 9.8f};
  }
  // One sample of a clean 72 BPM pulse at dc; returns the g_status it left.
  int Step(double dc = 45875) {
    // Cleared first, so that the value returned was set by this sample and not by an earlier one.
    g_status = 0;
    toplevel_input in = Input(pulse_.Next(72, dc, 0.01));
    toplevel(&in);
    return g_status;
  }
  // Gives up after 3000 samples, 30 s of signal. The ASSERT only leaves this helper, so a caller
  // continues after a failure.
  void StepUntilTracking() {
    for (int i = 0; i < 3000 && !pulseox23_get_instance()->tracking; ++i) Step();
    ASSERT_EQ(pulseox23_get_instance()->tracking, 1);
  }
  toplevel_state* t_ = toplevel_get_instance();
  Pulse pulse_;
};

TEST_F(Pipeline, BackEndFirstRunsOnTheHundredthSignalSampleFromN324) {
  for (int n = 0; n < 324; ++n) Step();
  EXPECT_EQ(t_->signal_wait, 100);
  Step();  // n = 324, the first with a signal
  EXPECT_EQ(t_->signal_wait, 99);
  // 98 samples, n = 325 to 422, take the wait from 99 down to 1.
  for (int n = 325; n < 423; ++n) Step();
  EXPECT_EQ(t_->signal_wait, 1);
  EXPECT_EQ(init_get_instance()->next_try, 0);
  Step();  // n = 423: the first start-up estimate
  EXPECT_EQ(t_->signal_wait, 0);
  // The next try is set 100 samples after this one: 423 + 100.
  EXPECT_EQ(init_get_instance()->next_try, 523);
  EXPECT_EQ(init_get_instance()->attempts, 1);
}

TEST_F(Pipeline, OneSampleWithoutSignalResetsTheTracker) {
  StepUntilTracking();
  for (int i = 0; i < 300; ++i) Step();
  ASSERT_GT(t_->hr_omega, 0);
  params* p = toplevel_get_params();
  float dc_min = p->dc_min;
  p->dc_min = 2;  // no DC level passes for this one sample
  Step();
  // Must be back before the Step below, which has to count as a sample with signal. The wait then
  // restarts at 100 without another 324 samples of filling.
  p->dc_min = dc_min;
  EXPECT_EQ(pulseox23_get_instance()->tracking, 0);
  EXPECT_EQ(t_->hr_omega, 0);
  EXPECT_EQ(t_->hr_omega_avg, 0);
  EXPECT_EQ(t_->spo2, 0);
  EXPECT_EQ(t_->signal_wait, 100);
  Step();
  EXPECT_EQ(t_->signal_wait, 99);
}

TEST_F(Pipeline, TracksACleanPulseAndReportsTheFirstRateOnce) {
  int first_rate = 0;
  for (int i = 0; i < 3000; ++i)
    if (Step() == -10) ++first_rate;
  // The status -10 marks the first rate and must not come again while tracking goes on.
  EXPECT_EQ(first_rate, 1);
  EXPECT_NEAR(omega_to_bpm(t_->hr_omega_avg), 72, 1.0);
  EXPECT_NEAR(t_->beat_period, 60.0 / 72, 0.02);
}

TEST_F(Pipeline, LowInfraredDcNeverStartsTheBackEnd) {
  int first_rate = 0;
  for (int i = 0; i < 3000; ++i)
    if (Step(0.3 * 65535) == -10) ++first_rate;
  EXPECT_EQ(first_rate, 0);
  EXPECT_EQ(t_->spo2, 0);
  // Still 0, so no start-up estimate was tried: 0.3 * 65535 is about 19660 counts, against 45875
  // in the other tests.
  EXPECT_EQ(init_get_instance()->next_try, 0);
  EXPECT_EQ(pulseox23_get_instance()->tracking, 0);
}

TEST_F(Pipeline, AHeldHopIsReleasedAfterAThousandTrackedSamples) {
  StepUntilTracking();
  pulseox23_state* s = pulseox23_get_instance();
  freqhop_engage(s);
  // Set by hand in place of a detected hop. Each tracked sample takes one off: 999 steps leave 1,
  // and the next reaches 0 and puts the second harmonic back into H.
  s->hop_count = 1000;
  const int kZ0SecondHarmonic = 3;  // H[0][3]: z0 sees x3 only without a hop
  ASSERT_EQ(s->eke.H[kZ0SecondHarmonic], 0);
  for (int i = 0; i < 999; ++i) Step();
  EXPECT_EQ(s->hop_count, 1);
  EXPECT_EQ(s->eke.H[kZ0SecondHarmonic], 0);
  Step();
  EXPECT_EQ(s->hop_count, 0);
  EXPECT_EQ(s->eke.H[kZ0SecondHarmonic], 1);
  EXPECT_EQ(s->tracking, 1);
}

struct Spo2Case {
  int part_type;
  float r;
  float expected;
};
// Ratios of 0 and of 2 or 3 land on the limits 100 and 70; the others check the polynomial between
// them.
const Spo2Case kSpo2Cases[] = {
    {0, 0.5f, 96.8454f},  {0, 0.0f, 100.0f}, {0, 2.0f, 70.0f}, {0, 1.0f, 80.7143f},
    {4, 0.5f, 91.5361f},  {4, 0.0f, 100.0f}, {4, 3.0f, 70.0f},
};

class Spo2Polynomial : public ::testing::TestWithParam<Spo2Case> {};

TEST_P(Spo2Polynomial, FollowsThePartsCoefficientsAndClamps) {
  hrs4400_part_type = GetParam().part_type;
  // Comes before toplevel_init, so that the parameters are set up with the part already chosen.
  hrm_set_part_limits();
  toplevel_input first = {45875, 45875, 0, 0, 0, 0, 9.8f};
  toplevel_init(&first);
  EXPECT_NEAR(spo2_from_ratio(toplevel_get_params(), GetParam().r), GetParam().expected, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Parts, Spo2Polynomial, ::testing::ValuesIn(kSpo2Cases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so R is
                           // scaled to a whole number: 0.5 on type 0 gives Type0_R50.
                           return "Type" + std::to_string(info.param.part_type) + "_R" +
                                  std::to_string(static_cast<int>(info.param.r * 100));
                         });

TEST(Sp02Backend, HoldReturnsThePreviousRatio) {
  sp02_init();
  // With each DC ratio at 1 the result is the plain AC ratio, 0.005 / 0.01 = 0.5. The held call
  // must then ignore the new 0.008, which shows as 0.8 only once hold is 0.
  for (int n = 0; n < kSp02BufferLength; ++n) update_sp02_buffer(1.0f, n);
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  ir->ac_amplitude = 0.01f;
  red->ac_amplitude = 0.005f;
  EXPECT_FLOAT_EQ(pulseox_backend_SP02(ir, red, 10, 0), 0.5f);
  red->ac_amplitude = 0.008f;
  EXPECT_FLOAT_EQ(pulseox_backend_SP02(ir, red, 11, 1), 0.5f);
  EXPECT_FLOAT_EQ(pulseox_backend_SP02(ir, red, 12, 0), 0.8f);
}

TEST(Sp02Backend, PairsTheAcRatioWithTheDcRatioOf150SamplesEarlier) {
  sp02_init();
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  ir->ac_amplitude = 0.01f;
  red->ac_amplitude = 0.01f;
  // Slot 301 mod 151 = 150 is the one read at n = 300, and the AC ratio 1 divided by 4 gives 0.25.
  update_sp02_buffer(4.0f, 301);
  EXPECT_EQ(sp02_get_instance()->dc_ratio[301 % 151], 4.0f);
  EXPECT_FLOAT_EQ(pulseox_backend_SP02(ir, red, 300, 0), 0.25f);  // slot (300 + 1) mod 151
  // At n = 400 the slot read is 401 mod 151 = 99, last written at n = 250, hence 1/250.
  for (int n = 0; n <= 400; ++n) update_sp02_buffer(static_cast<float>(n), n);
  EXPECT_FLOAT_EQ(pulseox_backend_SP02(ir, red, 400, 0), 1.0f / 250);
}

}  // namespace
