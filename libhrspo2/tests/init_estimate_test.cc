/*
 * Checks the start-up pulse estimate on synthetic sines written straight into the infrared
 * channel's ring. Autocorrelation peaks give a frequency in cycles per sample, and
 * initial_frequency_estimate turns it into radians per sample, retries with growing windows and
 * later watches for a lock on twice the pulse. Its progress lives in a shared instance, so those
 * tests begin with init_init and then preset attempts or initialized. Messages on stderr are part
 * of the checked behaviour.
 */
#include "init_estimate.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

namespace {

// Detrended infrared samples 0 ... n of a sine with the given period.
channel_state* IrWithPeriod(double period, int n) {
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  // Later samples overwrite older ones, so the ring ends up holding the newest stretch up to n,
  // which is the n the estimator must be given.
  for (int t = 0; t <= n; ++t)
    ir->detrended_ring[t % kChannelDetrendedRingLength] = float(sin(2 * M_PI * t / period));
  return ir;
}

TEST(AutocorrPeakFreq, MedianPeakIntervalGivesTheFrequency) {
  channel_state* ir = IrWithPeriod(60, 3000);
  // Peaks fall on whole lags, so the median spacing is exactly 60 and the comparison needs no
  // tolerance.
  EXPECT_EQ(autocorr_peak_freq(ir, 3000, 1000), 1.0f / 60.0f);
}

TEST(AutocorrPeakFreq, FewerThanFourPeaksIsNoResult) {
  channel_state* ir = IrWithPeriod(60, 3000);
  EXPECT_EQ(autocorr_peak_freq(ir, 3000, 200), -1.0f);  // lags 60, 120, 180 only
}

TEST(AutocorrPeakFreq, OversizedWindowIsCut) {
  channel_state* ir = IrWithPeriod(60, 3000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(autocorr_peak_freq(ir, 3000, 5000), 1.0f / 60.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "#Autocorrelation size is too big.  Using max size.\n");
}

TEST(InitialFrequencyEstimate, OneTryPerSecond) {
  init_init();
  channel_state* ir = IrWithPeriod(60, 3000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(initial_frequency_estimate(ir, 3000, 0), 0.0f);  // window 100: no peaks
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to initialize 0.00\n");
  EXPECT_EQ(init_get_instance()->attempts, 1);
  // One try is allowed per 100 samples, so sample 3099 returns 0 without counting an attempt or
  // printing anything.
  EXPECT_EQ(init_get_instance()->next_try, 3100);
  testing::internal::CaptureStderr();
  EXPECT_EQ(initial_frequency_estimate(ir, 3099, 0), 0.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(init_get_instance()->attempts, 1);
}

TEST(InitialFrequencyEstimate, AcceptsA100BpmPulse) {
  init_init();
  // A try uses 100 * (attempts + 1) samples, so presetting attempts selects the window without
  // running the earlier tries.
  init_get_instance()->attempts = 9;  // the tenth try uses 1000 samples
  channel_state* ir = IrWithPeriod(60, 3000);
  testing::internal::CaptureStderr();
  const float f = initial_frequency_estimate(ir, 3000, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "initializing to 100.00 BPM\n");
  // The product is formed in double and rounded once to float, and the exact comparison depends on
  // that order. At 100 samples per second a period of 60 is 100 beats per minute.
  EXPECT_EQ(f, float(double(1.0f / 60.0f) * 6.283185307179586));
  EXPECT_NEAR(f, 0.1047, 1e-4);
  EXPECT_EQ(init_get_instance()->initialized, 1);
  EXPECT_EQ(init_get_instance()->attempts, 0);
}

TEST(InitialFrequencyEstimate, RejectsRatesOutsideHalfTo4Point2Hz) {
  init_init();
  init_get_instance()->attempts = 10;  // 1100 samples
  // 100 * 60 / 22 = 272.7 per minute, above the limit of 4.2 Hz = 252. The peaks are found, so the
  // rate appears in the message but is not accepted.
  channel_state* ir = IrWithPeriod(22, 3000);  // 272.7 per minute
  testing::internal::CaptureStderr();
  EXPECT_EQ(initial_frequency_estimate(ir, 3000, 0), 0.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to initialize 272.73\n");
  EXPECT_EQ(init_get_instance()->initialized, 0);
}

TEST(InitialFrequencyEstimate, HalfFrequencyAfterFiveEstimates) {
  init_init();
  init_get_instance()->initialized = 1;
  const float tracked = float(2 * (2 * M_PI / 60));  // locked onto twice the pulse
  // Windows of 100 ... 300 samples see too few peaks; from 400 on every
  // estimate lands on half the tracked rate, and the fifth of them says so.
  for (int call = 1; call <= 8; ++call) {
    // Steps of 100 make each call fall on the next permitted try. The ring is refilled up to the
    // new n each time, since the estimator reads the newest samples.
    const int n = 3000 + 100 * call;
    channel_state* ir = IrWithPeriod(60, n);
    testing::internal::CaptureStderr();
    const float f = initial_frequency_estimate(ir, n, tracked);
    const std::string err = testing::internal::GetCapturedStderr();
    if (call < 8) {
      EXPECT_EQ(f, 0.0f) << call;
      EXPECT_EQ(err, "") << call;
    } else {
      // Calls 4 to 8 are the five half-rate estimates. The -1 reports the finding and the attempt
      // count starts over.
      EXPECT_EQ(f, -1.0f);
      EXPECT_EQ(err, "#Half frequency detected.\n");
    }
  }
  EXPECT_EQ(init_get_instance()->attempts, 0);
}

TEST(InitialFrequencyEstimate, NoHalfFrequencyAtTheTrackedRate) {
  init_init();
  init_get_instance()->initialized = 1;
  const float tracked = float(2 * M_PI / 60);
  for (int call = 1; call <= 12; ++call) {
    const int n = 3000 + 100 * call;
    EXPECT_EQ(initial_frequency_estimate(IrWithPeriod(60, n), n, tracked), 0.0f) << call;
  }
  // Without a finding nothing resets the counter, so all twelve tries remain counted.
  EXPECT_EQ(init_get_instance()->attempts, 12);
}

}  // namespace
