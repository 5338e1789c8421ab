// Whole measurements through the host API: report pacing on a clean pulse
// with a rate step, the SpO2 ratio on synthetic red and infrared, and bad
// input that must never crash or report a non-finite value.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "hrm_settings.h"
#include "measurement.h"
#include "motion.h"
#include "files.h"
#include "toplevel.h"
#include "top_host.h"

#ifndef HRSPO2_BAD_INPUT_SAMPLES
// Feeds generated pulses, one sample per call, and judges the driver's outputs, the tracker's
// internal state and the CSV log. A test sets up a part with MakeDriver and resets before its
// first Call, since the measurement state is global and carries over between calls. The ratio test
// closes the state before it reads the log back. The bad-input and soak tests check just that hr,
// spo2 and sq stay finite.
#define HRSPO2_BAD_INPUT_SAMPLES 20000
#endif
#ifndef HRSPO2_SOAK_SECONDS
#define HRSPO2_SOAK_SECONDS 600
#endif

namespace {

using namespace top_test;

// One heart-rate report. clk is the call counter as it stood before the reporting call.
struct Report {
  int clk;
  Output out;
  double omega;  // tracked omega right after the reporting call
};

TEST(Measurement, ReportsArePacedByTheBeatAndFollowARateStep) {
  MakeDriver(false);
  ResetAndSettle(0, 45875, 45875);
  Pulse pulse;
  std::vector<Report> reports;
  int next_update_set_at = -1;
  for (int i = 0; i < 12000; ++i) {
    double bpm = i < 6000 ? 72 : 120;
    int ir = static_cast<int>(lround(pulse.Next(bpm, 45875, 0.01)));
    // Read before the call, so that a report and the first setting of next_update are dated by the
    // counter their own call started with.
    int before = clk;
    Output o = Call(ir, ir);
    if (next_update_set_at < 0 && next_update != 0) next_update_set_at = before;
    // Finger events also set ready but carry a negative hr (-1 found, -3 lost), so the sign keeps
    // them out of the beat reports.
    if (o.ready && o.hr > 0)
      reports.push_back({before, o, toplevel_get_instance()->hr_omega});
  }
  ASSERT_GT(reports.size(), 100u);
  EXPECT_EQ(reports[0].clk, next_update_set_at + 10);
  for (size_t k = 1; k < reports.size(); ++k) {
    EXPECT_EQ(reports[k].out.interval, reports[k].clk - reports[k - 1].clk) << k;
    // The omega at one report sets the distance to the next: 72 BPM at 100 calls a second is about
    // 0.0754 rad per call, and 2 * pi / 0.0754 = 83.3 gives 83 calls.
    EXPECT_EQ(reports[k].clk - reports[k - 1].clk, lround(2 * M_PI / reports[k - 1].omega)) << k;
  }
  // Ends up as the last report at least 11 calls ahead of the rate step at call 6000, so the new
  // rate cannot have touched it.
  const Report* at_72 = nullptr;
  for (const Report& r : reports)
    if (r.clk < 6000 - 11) at_72 = &r;
  ASSERT_NE(at_72, nullptr);
  EXPECT_NEAR(at_72->out.hr, 72, 1.5);
  EXPECT_NEAR(reports.back().out.hr, 120, 2.5);
  // 120 BPM is two beats a second, hence 50 calls between reports.
  EXPECT_NEAR(reports.back().out.interval, 50, 2);
}

// The CSV columns of the reporting calls: SPO2 (R average) and I_SPO2.
struct LoggedReport {
  double spo2_ratio, spo2_percent;
};

// Picks the rows of real reports by column index, counted from 0: 7 is D_HR, 10 SPO2, 11 I_SPO2,
// 12 READY. A column added before these shifts the indexes.
std::vector<LoggedReport> ReportedSpo2(const std::string& log) {
  std::vector<LoggedReport> out;
  std::istringstream in(log);
  std::string line;
  // Drops the header row.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> v;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) v.push_back(atof(cell.c_str()));
    if (v.size() >= 13 && v[12] == 1 && v[7] > 0 && v[10] > 0) out.push_back({v[10], v[11]});
  }
  return out;
}

struct RatioCase {
  double perfusion;
  double r;
  bool motion;
  double clamped;  // the logged percentage where the polynomial leaves 70 ... 100, else 0
};
// The first three ratios return with motion, so both paths are held to the same tolerance.
const RatioCase kRatios[] = {
    {0.005, 0.5, false, 0}, {0.01, 0.8, false, 0}, {0.05, 1.0, false, 0}, {0.02, 0.6, false, 0},
    {0.02, 0.3, false, 100}, {0.01, 2.0, false, 70},
    {0.005, 0.5, true, 0},  {0.01, 0.8, true, 0},  {0.05, 1.0, true, 0},
};

class Spo2Ratio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(Spo2Ratio, ReportedRatioFollowsRAndTheLogFollowsThePolynomial) {
  MakeDriver(false);
  ResetAndSettle(1, 45875, 42000);
  PulsePair pair;
  int held = 0;
  for (int i = 0; i < 9000; ++i) {
    int ir, red;
    pair.Next(75, 45875, 42000, GetParam().perfusion, GetParam().r, &ir, &red);
    // Walking-like vertical motion at 1.7 Hz, with a 3 s burst of strong
    // shaking every 15 s that holds the SpO2 ratio.
    double t = i / 100.0;
    double az = 9.8 + 3 * sin(2 * M_PI * 1.7 * t);
    // A 90 s run holds six bursts of 3 s, about 1800 calls, which leaves room above the 1000 held
    // calls required below.
    if (fmod(t, 15) >= 12) az += 20 * sin(2 * M_PI * 3 * t);
    Call(ir, red, 0, 0, GetParam().motion ? static_cast<float>(az) : 9.8f);
    if (toplevel_get_instance()->activity_hold > 0) ++held;
  }
  const motion_comp_state* mc = motion_comp_get_instance();
  EXPECT_EQ(mc->engaged, GetParam().motion ? 1 : 0);
  if (GetParam().motion) {
    EXPECT_GT(held, 1000);
  } else {
    EXPECT_EQ(held, 0);
  }
  // The log must be closed before it is read, or lines still buffered would be absent from the
  // file.
  close_state();
  std::vector<LoggedReport> got = ReportedSpo2(vtx_test::ReadFileOr(NewestLogPath()));
  ASSERT_GT(got.size(), 10u);
  const params* p = toplevel_get_params();
  // The ratio comes back from text with six decimals and is narrowed to float, so the recomputed
  // percentage can differ slightly.
  for (const LoggedReport& g : got)
    EXPECT_NEAR(g.spo2_percent, spo2_from_ratio(p, static_cast<float>(g.spo2_ratio)), 2e-4);
  printf("perfusion %.3f R %.2f motion %d: last reported R %.4f, I_SPO2 %.2f\n",
         GetParam().perfusion, GetParam().r, GetParam().motion, got.back().spo2_ratio,
         got.back().spo2_percent);
  // The tolerance is relative: for R 0.5 the last report must lie within 0.485 and 0.515.
  EXPECT_NEAR(got.back().spo2_ratio, GetParam().r, 0.03 * GetParam().r);
  if (GetParam().clamped != 0) {
    // Exact comparison works because the limits 70 and 100 survive printing and parsing unchanged.
    EXPECT_EQ(got.back().spo2_percent, GetParam().clamped);
  }
}

INSTANTIATE_TEST_SUITE_P(Synthetic, Spo2Ratio, ::testing::ValuesIn(kRatios),
                         [](const auto& info) {
                           // Test names allow no decimal point, so the fractions are scaled to
                           // integers: 0.05, 1.0 with motion becomes
                           // Perfusion50permille_R100_Motion.
                           return "Perfusion" + std::to_string(static_cast<int>(info.param.perfusion * 1000)) +
                                  "permille_R" + std::to_string(static_cast<int>(info.param.r * 100)) +
                                  (info.param.motion ? "_Motion" : "_Still");
                         });

// A named pair of generators. They depend on the sample index alone, so a failing index can be
// reproduced.
struct BadInput {
  const char* name;
  int (*ir)(int i);
  int (*red)(int i);
};

int Huge(int i) { return i % 2 ? INT_MAX : INT_MIN; }
int Zero(int) { return 0; }
int Constant(int) { return 45875; }
// The product wraps as unsigned 32-bit and the shift keeps 24 bits, so the result is 0 to 16777215
// and never negative: i = 1 gives 10368889.
int Noise(int i) { return static_cast<int>((i * 2654435761u) >> 8); }
// Holds each level for 137 calls.
int Steps(int i) { return (i / 137) % 2 ? 262143 : 1000; }

const BadInput kBadInputs[] = {
    {"huge", Huge, Huge},          {"zero", Zero, Zero},     {"constant", Constant, Constant},
    {"noise", Noise, Noise},       {"steps", Steps, Steps},  {"constant_ir_zero_red", Constant, Zero},
};

class EntryBadInput : public ::testing::TestWithParam<std::tuple<BadInput, bool>> {};

TEST_P(EntryBadInput, NeverReportsANonFiniteValue) {
  const BadInput& in = std::get<0>(GetParam());
  MakeDriver(std::get<1>(GetParam()));
  // No settling helper here: the bad input also goes through the settling calls.
  reset_state(0);
  for (int i = 0; i < HRSPO2_BAD_INPUT_SAMPLES; ++i) {
    // Scaled by 1e-6 the noise becomes an x acceleration between 0 and about 16.8.
    Output o = Call(in.ir(i), in.red(i), Noise(i) * 1e-6f, 0, 9.8f);
    ASSERT_TRUE(isfinite(o.hr) && isfinite(o.spo2) && isfinite(o.sq)) << in.name << " " << i;
  }
  close_state();
}

INSTANTIATE_TEST_SUITE_P(Inputs, EntryBadInput,
                         ::testing::Combine(::testing::ValuesIn(kBadInputs), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_newer" : "_older");
                         });

// A long run of a pulse with drifting rate, motion bursts and finger losses;
// the day-long run is hrspo2-replay --synthetic 86400.
TEST(EntrySoak, LongSyntheticRunStaysFinite) {
  MakeDriver(true);
  reset_state(0);
  Pulse pulse;
  const long samples = HRSPO2_SOAK_SECONDS * 100L;
  for (long i = 0; i < samples; ++i) {
    // Swings between 40 and 100 BPM; a full swing takes about 314000 samples.
    double bpm = 70 + 30 * sin(i / 50000.0);
    // The first loss starts at sample 360000, an hour into the run, and lasts 1000 samples or 10
    // s.
    bool off = (i / 60000) % 7 == 6 && (i % 60000) < 1000;
    int ir = off ? 1000 : static_cast<int>(lround(pulse.Next(bpm, 200000, 0.01)));
    // Motion fills the second of every three 5-minute blocks, so a 600 s run spends its second
    // half moving.
    bool moving = (i / 30000) % 3 == 1;
    float az = moving ? static_cast<float>(9.8 + 8 * sin(i * 0.12)) : 9.8f;
    Output o = Call(ir, ir, 0, 0, az);
    ASSERT_TRUE(isfinite(o.hr) && isfinite(o.spo2) && isfinite(o.sq)) << i;
  }
  close_state();
}

}  // namespace
