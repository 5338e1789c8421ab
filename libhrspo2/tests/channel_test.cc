/*
 * Checks the channel front end, its statistics and the gain control requests against values worked
 * out by hand. The channel and gain instances and the limits such as MAXCOUNT are global and
 * outlive a test, so each test sets up what it depends on.
 */
#include "channel.h"

#include <gtest/gtest.h>

#include "hrm_settings.h"

namespace {

TEST(Channel, InstancesByIdAndUnsupportedId) {
  EXPECT_NE(channel_get_instance(CHANNEL_IR), nullptr);
  EXPECT_NE(channel_get_instance(CHANNEL_R), channel_get_instance(CHANNEL_IR));
  testing::internal::CaptureStderr();
  EXPECT_EQ(channel_get_instance(2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "#Unsupported Feature\n");
  EXPECT_EQ(agc_get_instance(2), nullptr);
}

TEST(Channel, InitPrefillsTheLowPassRingAndClearsTheDetrendedRing) {
  MAXCOUNT = 65535;
  channel_state* ch = channel_get_instance(CHANNEL_R);
  // Leaves stale values behind, so the zeros expected below show that channel_init cleared them.
  ch->detrended_ring[1100] = 5.0f;
  ch->dc_level = 1.0f;
  channel_init(CHANNEL_R, 32767.5f, 323, 1101);
  // 32767.5 / 65535 is exactly 0.5, which permits an exact comparison.
  EXPECT_EQ(ch->lp_ring[0], 0.5f);
  EXPECT_EQ(ch->lp_ring[322], 0.5f);
  EXPECT_EQ(ch->detrended_ring[1100], 0.0f);
  EXPECT_EQ(ch->dc_level, 0.0f);
  EXPECT_EQ(ch->ac_amplitude, 0.0f);
  EXPECT_EQ(ch->hfcut.nsections, 2);
}

TEST(Channel, InitCountsBeyondTheRingsAreCut) {
  MAXCOUNT = 65535;
  channel_state* ch = channel_get_instance(CHANNEL_R);
  // Both counts are far beyond the 323 and 1101 entries of the rings; the last entry of each must
  // still be filled.
  channel_init(CHANNEL_R, 65535.0f, 100000, 100000);  // AddressSanitizer watches the rings
  EXPECT_EQ(ch->lp_ring[322], 1.0f);
  EXPECT_EQ(ch->detrended_ring[1100], 0.0f);
  EXPECT_EQ(channel_stats(ch, 2000, 100000, 100000), 0.0f);
}

TEST(Channel, ConstantInputSettlesToItsLevelWithoutPulse) {
  MAXCOUNT = 65535;
  channel_state* ch = channel_get_instance(CHANNEL_IR);
  channel_init(CHANNEL_IR, 50000.0f, 323, 1101);
  for (int n = 0; n < 2000; ++n) channel_frontend(ch, 50000.0f, n, 323);
  const float level = 50000.0f / 65535.0f;
  EXPECT_NEAR(ch->dc_level, level, 2e-3f * level);  // the low-pass DC gain
  EXPECT_NEAR(ch->detrended, 0.0f, 1e-6f);
  EXPECT_NEAR(ch->dc_slope, 0.0f, 1e-9f);
  EXPECT_LT(channel_stats(ch, 1999, 1101, 301), 1e-6f);
}

TEST(Channel, ConstantDetrendedSignalHasNoAmplitude) {
  channel_state* ch = channel_get_instance(CHANNEL_IR);
  for (float& v : ch->detrended_ring) v = 0.3f;
  EXPECT_EQ(channel_stats(ch, 777, 1101, 301), 0.0f);
  EXPECT_EQ(ch->stat_var, 0.0f);
}

TEST(Channel, StatsSkipTheSecondNewestSampleAndDivideBy300) {
  channel_state* ch = channel_get_instance(CHANNEL_IR);
  channel_init(CHANNEL_IR, 0.0f, 323, 1101);
  const int n = 5000, k = n % 1101;
  // Newest and 300 older samples alternate +-a; the second newest is huge.
  for (int i = 0; i < 301; ++i) ch->detrended_ring[(k + 1101 - i) % 1101] = i % 2 ? -0.01f : 0.01f;
  // Overwrites the sample at i = 1. Were it counted, the variance would be about 100 * 100 / 300 =
  // 33 instead of 1e-4.
  ch->detrended_ring[(k + 1100) % 1101] = 100.0f;
  const float amp = channel_stats(ch, n, 1101, 301);
  EXPECT_NEAR(ch->stat_var, 1e-4f, 1e-8f);
  EXPECT_NEAR(amp, 0.01f * 1.41421356f, 1e-6f);
  // The amplitude is the standard deviation times the square root of 2, the peak of a sine with
  // that deviation.
  EXPECT_EQ(amp, float(double(ch->stat_std) * 1.4142135623730951));
}

TEST(Agc, LevelBetweenWatermarksRequestsNothing) {
  HIGH_DC_WATERMARK = 63488;
  LOW_DC_WATERMARK = 40960;
  agc_state* s = agc_get_instance(CHANNEL_IR);
  agc_init(s);
  // Passing 1 each time runs the level filter without a decision, as decisions fall on multiples
  // of five.
  for (int n = 0; n < 3000; ++n) agc(50000.0f, s, 1);  // settle without deciding
  for (int n = 0; n < 100; ++n) EXPECT_EQ(agc(50000.0f, s, n), 0);
}

TEST(Agc, DecidesEveryFifthSampleOnTheFilteredLevel) {
  HIGH_DC_WATERMARK = 63488;
  LOW_DC_WATERMARK = 40960;
  agc_state* s = agc_get_instance(CHANNEL_R);
  agc_init(s);
  for (int n = 0; n < 3000; ++n) agc(65000.0f, s, 1);  // settle, no decision (n odd)
  EXPECT_EQ(s->request, 0);
  EXPECT_GT(s->level, 63488.0f);
  // The decision at n = 0 asks for one step down, n = 1 to 4 repeat it, and n = 5 adds a second.
  const int expected[] = {-1, -1, -1, -1, -1, -2};
  for (int n = 0; n <= 5; ++n) EXPECT_EQ(agc(65000.0f, s, n), expected[n]) << n;
  EXPECT_EQ(agc_ack(s), -1);
  for (int n = 0; n < 3000; ++n) agc(1000.0f, s, 1);
  // Requests add up: the -1 left by the acknowledgement rises to 0 at n = 10 and to 1 at n = 15.
  EXPECT_EQ(agc(1000.0f, s, 10), 0);
  EXPECT_EQ(agc(1000.0f, s, 15), 1);
}

TEST(Agc, AckMovesOneStepTowardZero) {
  // A local state is enough here, since agc_ack is checked on the request alone.
  agc_state s = {};
  const int cases[][2] = {{0, 0}, {-2, -1}, {-1, 0}, {1, 0}, {3, 2}};
  for (const auto& c : cases) {
    s.request = c[0];
    EXPECT_EQ(agc_ack(&s), c[1]) << c[0];
    EXPECT_EQ(s.request, c[1]);
  }
}

}  // namespace
