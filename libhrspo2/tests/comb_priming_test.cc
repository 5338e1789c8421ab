// Priming the motion comb must leave exactly the state of the plain passes
// through iir_filter, whatever the state and ring positions it starts from.

#include "comb_priming.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

using Comb = iir_state[kCombChannels][kCombNotches][kCombStages];

// The passes as motion_comp made them before priming had its own code.
void PlainPasses(Comb& comb, int nch, const float* level, int passes) {
  for (int c = 0; c < nch; ++c)
    for (int pass = 0; pass < passes; ++pass) {
      float v = level[c];
      for (int k = 0; k < kCombNotches; ++k)
        for (int stage = 0; stage < kCombStages; ++stage)
          v = iir_filter(v, comb_b + 3 * k, comb_a + 3 * k, &comb[c][k][stage]);
    }
}

enum StartState { kCleared, kScattered };

// kCleared: as after a release; kScattered: histories around level with
// every ring position in use.
void Fill(Comb& comb, StartState start, const float* level) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;  // [-0.5, 0.5)
  };
  int i = 0;
  for (int c = 0; c < kCombChannels; ++c)
    for (auto& notch : comb[c])
      for (iir_state& s : notch) {
        s.ntaps = 3;
        s.pos = i++ % 3;
        for (int j = 0; j < 3; ++j) {
          s.x[j] = start == kCleared ? 0.0f : level[c] * (1 + 0.1f * next());
          s.y[j] = start == kCleared ? 0.0f : level[c] * (1 + 0.1f * next());
        }
      }
}

struct PrimeCase {
  const char* name;
  int nch;
  int passes;
  float level[2];
  float w0;  // base angle of the notches
  StartState start;
  int computed;  // passes computed before the state is known final; 0: all
};

const PrimeCase kCases[] = {
    {"switch-in", 2, kCombPrimePasses, {45875.0f, 36700.0f}, 0.0628f, kCleared, 0},
    {"newer part", 2, kCombPrimePasses, {183500.0f, 146800.0f}, 0.25f, kCleared, 0},
    {"scattered", 2, 777, {45875.0f, -36700.0f}, 0.0628f, kScattered, 0},
    {"one pass", 2, 1, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"two passes", 2, 2, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"three passes", 2, 3, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"shorter than the cascade", 2, 31, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"as long as the cascade", 2, 32, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"one pass longer", 2, 33, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"one settling check", 2, 64, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
    {"first channel only", 1, 500, {45875.0f, 36700.0f}, 0.0628f, kScattered, 0},
    {"subnormal level", 2, 300, {1e-40f, -3e-39f}, 0.0628f, kCleared, 0},
    // Everything turns NaN and stays so: settled at the second check.
    {"not a number", 2, 100, {NAN, INFINITY}, 0.0628f, kCleared, 33},
    {"no passes", 2, 0, {1000.0f, 2000.0f}, 0.1f, kScattered, 0},
};

TEST(CombPriming, LeavesThePlainPassesStateBitForBit) {
  for (const PrimeCase& c : kCases) {
    set_comb_coefs(comb_b, comb_a, c.w0);
    static Comb expected, got;
    Fill(expected, c.start, c.level);
    Fill(got, c.start, c.level);
    PlainPasses(expected, c.nch, c.level, c.passes);
    EXPECT_EQ(comb_prime(got, c.nch, c.level, c.passes), c.computed ? c.computed : c.passes)
        << c.name;
    EXPECT_EQ(memcmp(&got, &expected, sizeof(got)), 0) << c.name;
    for (int ch = 0; ch < kCombChannels; ++ch)
      for (int k = 0; k < kCombNotches; ++k)
        for (int stage = 0; stage < kCombStages; ++stage) {
          const iir_state& e = expected[ch][k][stage];
          const iir_state& g = got[ch][k][stage];
          ASSERT_EQ(g.pos, e.pos) << c.name << " " << ch << " " << k << " " << stage;
          for (int j = 0; j < 3; ++j) {
            ASSERT_EQ(memcmp(&g.x[j], &e.x[j], sizeof(float)), 0)
                << c.name << " x " << ch << " " << k << " " << stage << " " << j;
            ASSERT_EQ(memcmp(&g.y[j], &e.y[j], sizeof(float)), 0)
                << c.name << " y " << ch << " " << k << " " << stage << " " << j;
          }
        }
  }
}

TEST(CombPriming, StopsOnceAPassChangesNothing) {
  // A cleared comb at level zero is settled from its first pass; the ring
  // positions still move on as if every pass had run.
  set_comb_coefs(comb_b, comb_a, 0.0628f);
  const float level[2] = {0.0f, 0.0f};
  static Comb expected, got;
  Fill(expected, kCleared, level);
  Fill(got, kCleared, level);
  PlainPasses(expected, 2, level, kCombPrimePasses);
  EXPECT_EQ(comb_prime(got, 2, level, kCombPrimePasses), 1);
  EXPECT_EQ(memcmp(&got, &expected, sizeof(got)), 0);
  EXPECT_EQ(got[1][7][3].pos, (63 % 3 + kCombPrimePasses) % 3);  // section 63 began at 0
}

}  // namespace
