// Input handling of the replay: resampling, the count mapping, both CSV
// formats and the scoring against reference windows.

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "replay_input.h"
#include "replay_score.h"
#include "files.h"

namespace {

TEST(ReplayInput, ResamplesOntoTheHundredHertzGrid) {
  std::vector<recording_row> in;
  for (int i = 0; i < 6; ++i) in.push_back({4.0 * i, -4.0 * i, 0, 0, 1});
  std::vector<recording_row> out = resample_125_to_100(in);
  ASSERT_EQ(out.size(), 5u);  // positions 0, 1.25, 2.5, 3.75 and 5
  const double expected[] = {0, 5, 10, 15, 20};
  for (size_t k = 0; k < out.size(); ++k) {
    EXPECT_DOUBLE_EQ(out[k].ppg1, expected[k]) << k;
    EXPECT_DOUBLE_EQ(out[k].ppg2, -expected[k]) << k;
  }
  EXPECT_EQ(resample_125_to_100(std::vector<recording_row>(1250, in[0])).size(), 1000u);
}

TEST(ReplayInput, MapsThePulseOntoCountsAroundTheDcLevel) {
  std::vector<recording_row> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back({sin(i * 0.1), 0, 0.5, -1, 1});
  count_mapping m{65535, 0.70, 0.01, 0.5, 1};
  std::vector<replay_sample> s = recording_to_samples(rows, m);
  ASSERT_EQ(s.size(), rows.size());
  int lo = 65535, hi = 0;
  for (const replay_sample& x : s) {
    lo = std::min(lo, x.ir);
    hi = std::max(hi, x.ir);
  }
  // A sine's std * sqrt 2 is its amplitude: 1 % of 45874.5.
  EXPECT_NEAR((hi - lo) / 2.0, 458.7, 1.5);
  EXPECT_NEAR((hi + lo) / 2.0, 45874.5, 1.5);
  EXPECT_EQ(s[0].red, 45875);  // sin(0) = 0: the DC level itself
  // More blood absorbs more light: a rising PPG lowers the counts.
  EXPECT_EQ(s[16].ir, 45874 - 458);  // sin(1.6) = 0.9996: 45874.5 - 458.56
  EXPECT_NEAR(s[16].red - 45874.5, (s[16].ir - 45874.5) * 0.5, 1.0);
  EXPECT_FLOAT_EQ(s[0].ax, 0.5f * 9.80665f);
  EXPECT_FLOAT_EQ(s[0].ay, -9.80665f);
  EXPECT_FLOAT_EQ(s[0].az, 9.80665f);
}

TEST(ReplayInput, CountsAreClampedToTheAdcRange) {
  // The gain comes from the first 30 s; artefacts after them may exceed the range.
  std::vector<recording_row> rows;
  for (int i = 0; i < 3002; ++i) rows.push_back({sin(i * 0.1), 0, 0, 0, 1});
  rows[3000].ppg1 = 1e9;
  rows[3001].ppg1 = -1e9;
  std::vector<replay_sample> s = recording_to_samples(rows, {65535, 0.7, 0.01, 1, 1});
  EXPECT_EQ(s[3000].ir, 0);
  EXPECT_EQ(s[3001].ir, 65535);
}

TEST(ReplayInput, ReadsTheLibrarysOwnLog) {
  const std::string path = "/data/HRM/hrs4400_hrm_log_20261218-093000.csv";
  ASSERT_TRUE(vtx_test::WriteFile(
      path,
      "#4.3CNo, IR, RED, ACCEL_X, ACCEL_Y, ACCEL_Z, BLE_HR, D_HR, E_HR, P_HR, \n"
      "0, 45000, 30000, 0.500000, -1.250000, 9.750000, 70, 0.000000, 0.000000, 0.000000, \n"
      "1, 45010, 30010, 0.000000, 0.000000, 9.800000, 71, 0.000000, 0.000000, 0.000000, \n"));
  std::vector<replay_sample> s;
  std::string why;
  ASSERT_TRUE(read_hrm_log_csv(path, &s, &why)) << why;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].ir, 45000);
  EXPECT_EQ(s[0].red, 30000);
  EXPECT_EQ(s[0].ble_hr, 70);
  EXPECT_FLOAT_EQ(s[0].ay, -1.25f);
  EXPECT_EQ(s[1].ir, 45010);
  EXPECT_FLOAT_EQ(s[1].az, 9.8f);
}

TEST(ReplayInput, RejectsBrokenFiles) {
  std::vector<replay_sample> s;
  std::vector<recording_row> rows;
  std::string why;
  ASSERT_TRUE(vtx_test::WriteFile("/data/a.csv", "ppg1,ppg2,acc_x_g,acc_y_g,acc_z_g\n1,2,3,x,5\n"));
  EXPECT_FALSE(read_recording_csv("/data/a.csv", &rows, &why));
  EXPECT_EQ(why, "/data/a.csv:2: bad value in column acc_y_g");
  ASSERT_TRUE(vtx_test::WriteFile("/data/b.csv", "ppg1,ppg2\n1,2\n"));
  EXPECT_FALSE(read_recording_csv("/data/b.csv", &rows, &why));
  EXPECT_EQ(why, "/data/b.csv: no column acc_x_g");
  EXPECT_FALSE(read_hrm_log_csv("/data/b.csv", &s, &why));
  EXPECT_FALSE(read_hrm_log_csv("/data/missing.csv", &s, &why));
}

TEST(ReplayScore, NewestHeartRateReportInEachWindow) {
  std::vector<replay_report> reports = {
      {100, 1.0, 1, -1, 0, 0, 0},  {300, 3.0, 1, 70, 0, 0, 0}, {500, 5.0, 1, 80, 0, 0, 0},
      {900, 9.0, 1, -2, 0, 0, 0},  {1100, 11.0, 1, 90, 0, 0, 0},
  };
  std::vector<reference_window> ref = {{0, 8, 78}, {2, 10, 70}, {12, 20, 90}};
  recording_score s = score_reports(reports, ref);
  EXPECT_EQ(s.windows, 3);
  EXPECT_EQ(s.reported, 2);
  EXPECT_EQ(s.within5, 1);
  EXPECT_DOUBLE_EQ(s.per_window[0].hr, 80);
  EXPECT_DOUBLE_EQ(s.per_window[1].error, 10);
  EXPECT_FALSE(s.per_window[2].reported);
  EXPECT_DOUBLE_EQ(s.mae, 6);
}

}  // namespace
