/*
 * Drives the harmonic detector with constant model states and checks when it switches the
 * observation matrix H. Each 100-sample window ends on a multiple of 100 and casts one vote for
 * the strongest harmonic, and ten votes engage the hop. The tests share the model instance and its
 * detector, so each calls pulseox23_eke_init before feeding samples.
 */
#include "freqhop.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

// The model's states as the detector reads them each sample.
void Harmonics(pulseox23_state* m, float fundamental, float second, float third) {
  m->eke.x[0] = fundamental;
  m->eke.x[3] = second;
  m->eke.x[5] = third;
}

// Runs one-second windows from sample n0 with one harmonic winning; returns
// the sample at which the hop engaged, or -1.
int RunWindows(freqhop_state* d, pulseox23_state* m, int n0, int windows, int winner, int motion) {
  for (int n = n0; n < n0 + 100 * windows; ++n) {
    // The comparisons become 1.0f or 0.0f, so only the winner correlates with the input of 1.0f.
    // The states are rewritten before each call.
    Harmonics(m, winner == 1, winner == 2, winner == 3);
    if (detect_freqhop(d, m, 1.0f, n, motion)) return n;
  }
  return -1;
}

const float kNormalH[18] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
// This differs from kNormalH only in elements 3 and 5, which drop from 1 to 0.
const float kHopH[18] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};

TEST(DetectFreqhop, TenWinningSecondsEngageTheHop) {
  pulseox23_state* m = pulseox23_get_instance();
  freqhop_state* d = m->freqhop;
  pulseox23_eke_init(m, 0.1f);
  EXPECT_EQ(RunWindows(d, m, 1, 10, 2, 0), 1000);  // the tenth window
  EXPECT_EQ(memcmp(m->eke.H, kHopH, sizeof(kHopH)), 0);
  EXPECT_EQ(m->eke.x[3], 0.0f);
  EXPECT_EQ(m->eke.x[4], 0.0f);
  for (int v : d->votes) EXPECT_EQ(v, 0);
  freqhop_disengage(m);
  EXPECT_EQ(memcmp(m->eke.H, kNormalH, sizeof(kNormalH)), 0);
}

TEST(DetectFreqhop, LosingWindowsCostAVoteEach) {
  pulseox23_state* m = pulseox23_get_instance();
  freqhop_state* d = m->freqhop;
  pulseox23_eke_init(m, 0.1f);
  EXPECT_EQ(RunWindows(d, m, 1, 9, 3, 0), -1);
  EXPECT_EQ(d->votes[3], 9);
  // A lost window takes one vote away instead of clearing the count: 9 - 1 = 8, then two more wins
  // reach 10 at sample 1200.
  EXPECT_EQ(RunWindows(d, m, 901, 1, 1, 0), -1);  // the fundamental wins once
  EXPECT_EQ(d->votes[3], 8);
  EXPECT_EQ(d->votes[1], 1);
  EXPECT_EQ(RunWindows(d, m, 1001, 1, 3, 0), -1);
  EXPECT_EQ(RunWindows(d, m, 1101, 1, 3, 0), 1200);
}

TEST(DetectFreqhop, AllNegativeCorrelationsVoteForNone) {
  pulseox23_state* m = pulseox23_get_instance();
  freqhop_state* d = m->freqhop;
  pulseox23_eke_init(m, 0.1f);
  for (int n = 1; n <= 100; ++n) {
    Harmonics(m, -1, -2, -3);
    EXPECT_EQ(detect_freqhop(d, m, 1.0f, n, 0), 0);
  }
  // Index 0 stands for no harmonic and wins when no sum rises above zero. The sums are back at
  // zero once the window closes.
  EXPECT_EQ(d->votes[0], 1);
  EXPECT_EQ(d->corr[1], 0.0f);
}

TEST(DetectFreqhop, MotionKeepsCorrelationsAtZeroAndNeverEngages) {
  pulseox23_state* m = pulseox23_get_instance();
  freqhop_state* d = m->freqhop;
  pulseox23_eke_init(m, 0.1f);
  // Twenty windows are twice what the hop needs without motion.
  for (int n = 1; n <= 2000; ++n) {
    Harmonics(m, 0, 1, 0);
    EXPECT_EQ(detect_freqhop(d, m, 1.0f, n, 1), 0);
    for (float c : d->corr) EXPECT_EQ(c, 0.0f);
  }
  for (int v : d->votes) EXPECT_EQ(v, 0);
}

}  // namespace
