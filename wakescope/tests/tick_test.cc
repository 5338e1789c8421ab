#include "tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "activity.h"
#include "log_capture.h"
#include "options.h"
#include "files.h"
#include "test_phone.h"

namespace {

using vtx_test::LogCapture;
using vtx_test::WriteFile;
using wakescope_test::LoggedRecords;
using wakescope_test::SetUptimeText;
using Texts = std::vector<std::string>;

// The record codes among the records logged, in order.
std::vector<int> Codes(const Texts& records) {
  std::vector<int> codes;
  for (const std::string& r : records) codes.push_back(std::stoi(r.substr(r.find(", ") + 2)));
  return codes;
}

class TickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_enabled = true;
    SetUptimeText("1000.00");
    WriteFile("/sys/class/power_supply/battery/capacity", "77\n");
    ASSERT_TRUE(tickSetup(&tick_));
  }
  LogCapture capture_;
  TickState tick_;
};

struct GapCase {
  const char* next_uptime;
  Texts records;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.next_uptime; }

class SuspendGapTest : public TickTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(SuspendGapTest, GapsOverTwoSecondsAreSleeps) {
  EXPECT_EQ(tickOnce(&tick_), kTickScreenOff);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"  1000.000, 108, 77\n\n"});
  capture_.Clear();
  SetUptimeText(GetParam().next_uptime);
  EXPECT_EQ(tickOnce(&tick_), kTickScreenOff);
  EXPECT_EQ(LoggedRecords(capture_), GetParam().records);
  EXPECT_EQ(tick_.previous_uptime, strtod(GetParam().next_uptime, nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, SuspendGapTest,
    ::testing::Values(GapCase{"1002.000", {}},
                      GapCase{"1002.001",
                              {"  1000.500, 101, \n ", "  1002.001, 102, \n", "  1002.001, 108, 77\n\n"}}));

TEST_F(TickTest, FirstScreenOnTickLooksForTheGapOnce) {
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  onScreenOn("on");
  SetUptimeText("1300.00");
  capture_.Clear();
  EXPECT_EQ(tickOnce(&tick_), kTickScreenOn);
  EXPECT_EQ(tick_.previous_uptime, 0.0);
  SetUptimeText("1600.00");
  EXPECT_EQ(tickOnce(&tick_), kTickScreenOn);
  EXPECT_EQ(LoggedRecords(capture_),
            (Texts{"  1000.500, 101, \n ", "  1300.000, 102, \n", "  1300.000, 108, 77\n\n"}));
  EXPECT_EQ(capture_.Texts("Wakescope").back(), "tick! blank_user_time=3");
}

TEST_F(TickTest, UnreadableWakelocksGiveSuspendStatsEveryThirdTick) {
  WriteFile("/d/suspend_stats", "success: 4\n  last_failed_dev:\tmmc0\n");
  std::vector<int> stats_ticks;
  for (int t = 1; t <= 9; ++t) {
    capture_.Clear();
    ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
    const Texts records = LoggedRecords(capture_);
    if (!records.empty() && records.back() == "  1000.000, 107, ~~:\tmmc0(null)(null)\n") stats_ticks.push_back(t);
    const Texts logs = capture_.Texts("Wakescope");
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "open wakelock node fail /d/active_wakelocks No such file or directory"),
              logs.end());
  }
  EXPECT_EQ(stats_ticks, (std::vector<int>{3, 6, 9}));
}

TEST_F(TickTest, ReadableWakelocksResetTheFailureCount) {
  WriteFile("/d/suspend_stats", "success: 4\n");
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  WriteFile("/d/active_wakelocks", "wlan_rx\n");
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  vtx_test::RemovePath("/d/active_wakelocks");
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  EXPECT_EQ(Codes(LoggedRecords(capture_)), (std::vector<int>{108, 106}));
  EXPECT_EQ(tick_.wakelock_failures, 2);
}

class PeriodicProbesTest : public TickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PeriodicProbesTest, CpuAndBatteryOnTicks32And63) {
  if (GetParam()) onScreenOn("on");
  WriteFile("/proc/stat", "cpu  1 2 3 4\n");
  WriteFile("/d/active_wakelocks", "x\n");
  std::vector<int> cpu_ticks;
  for (int t = 1; t <= 94; ++t) {
    capture_.Clear();
    ASSERT_NE(tickOnce(&tick_), kTickAbandoned);
    const std::vector<int> codes = Codes(LoggedRecords(capture_));
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] != 109) continue;
      cpu_ticks.push_back(t);
      ASSERT_LT(i + 1, codes.size());
      EXPECT_EQ(codes[i + 1], 108);  // the battery follows the CPU statistics
      if (t == 32) {
        EXPECT_EQ(codes.front(), 110);
      }
    }
  }
  EXPECT_EQ(cpu_ticks, (std::vector<int>{32, 63, 94}));
}

INSTANTIATE_TEST_SUITE_P(Modes, PeriodicProbesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ScreenOn" : "ScreenOff";
                         });

TEST_F(TickTest, IdleLimitReadsTheBattery) {
  onInputEvent(1, 116);
  for (int t = 1; t <= 3; ++t) tickOnce(&tick_);
  EXPECT_EQ(Codes(LoggedRecords(capture_)), (std::vector<int>{103, 108, 104, 108}));
}

TEST_F(TickTest, EmptyUptimeAbandonsTheTick) {
  ASSERT_EQ(tickOnce(&tick_), kTickScreenOff);
  WriteFile("/proc/uptime", "");
  capture_.Clear();
  EXPECT_EQ(tickOnce(&tick_), kTickAbandoned);
  EXPECT_EQ(capture_.Texts("Wakescope").front(), "uptime read fail ");
  EXPECT_EQ(tick_.previous_uptime, 1000.0);
}

TEST(TickLedTest, ScreenOffPausePulsesTheGreenLed) {
  led_enabled = true;
  const char led[] = "/sys/class/vtx/led/led_g";
  ASSERT_TRUE(WriteFile(led, ""));
  TickState tick;
  ASSERT_TRUE(tickSetup(&tick));
  ASSERT_GT(tick.led_fd, 0);
  tickPause(&tick, kTickScreenOff);
  EXPECT_EQ(vtx_test::ReadFileOr(led), "640");  // "64", then "0" at the next offset of a plain file
  tickPause(&tick, kTickAbandoned);
  EXPECT_EQ(vtx_test::ReadFileOr(led), "640");
}

TEST(TickLedTest, NoLedWithoutTheOption) {
  ASSERT_TRUE(WriteFile("/sys/class/vtx/led/led_g", ""));
  TickState tick;
  ASSERT_TRUE(tickSetup(&tick));
  EXPECT_EQ(tick.led_fd, -1);
}

}  // namespace
