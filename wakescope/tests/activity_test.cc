/*
 * Checks when input, idle time and screen events produce records, and how a timeout text becomes
 * the idle limit. The tests call the activity functions directly and count ticks instead of
 * waiting in real time. The uptime is set to 10.00 so that stamps are predictable, and the
 * captured log is compared with the expected records.
 */
#include "activity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "options.h"
#include "test_phone.h"

namespace {

using vtx_test::LogCapture;
using wakescope_test::LoggedRecords;
using Texts = std::vector<std::string>;

class ActivityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records that are only buffered reach the captured log through the debug message, so without
    // this flag the comparisons would find nothing.
    debug_enabled = true;
    wakescope_test::SetUptimeText("10.00");
  }
  // The tick on which tickActivity first reports the limit passed (0: never within `max`).
  int TicksUntilIdle(int max) {
    // Ticks go on counting from the current state, so a second call continues where the first one
    // stopped.
    for (int tick = 1; tick <= max; ++tick) {
      if (tickActivity()) return tick;
    }
    return 0;
  }
  LogCapture capture_;
};

// The third input differs in type and code, yet adds no record because the user already counts as
// active.
TEST_F(ActivityTest, FirstInputAfterIdleIsRecordedOnce) {
  onInputEvent(1, 116);
  onInputEvent(1, 116);
  onInputEvent(3, 53);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 103, |1|116|\n"});
  const ActivityState s = activitySnapshot();
  EXPECT_EQ(s.user_active, 1);
  EXPECT_EQ(s.blank_user_time, 0);
}

TEST_F(ActivityTest, ScreenOffIdleAfterThreeTicks) {
  onInputEvent(1, 116);
  capture_.Clear();
  // The limit must be passed, not just reached: ticks 1 and 2 stay within it, and tick 3 reports
  // it with the limit 2 as text.
  EXPECT_EQ(TicksUntilIdle(10), 3);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 104, 2\n"});
  EXPECT_EQ(activitySnapshot().user_active, 0);
  EXPECT_EQ(TicksUntilIdle(40), 0);  // only the first passing of the limit is recorded
  onInputEvent(1, 116);             // the next input is the first after a quiet spell again
  EXPECT_EQ(LoggedRecords(capture_).back(), "    10.000, 103, |1|116|\n");
}

// Without any input there is no active spell to end.
TEST_F(ActivityTest, IdleUserIsNeverReportedIdle) { EXPECT_EQ(TicksUntilIdle(100), 0); }

// idle_tick is the first tick beyond the limit: 15000 ms allows 15 ticks, so the report comes on
// 16 and the record says 15.
struct LimitCase {
  const char* timeout_ms;  // nullptr: the default limit
  int idle_tick;
  const char* record_text;
};

// Lets the test framework name the failing case by its timeout instead of dumping the struct's
// bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << (c.timeout_ms ? c.timeout_ms : "default"); }

class ScreenOnLimitTest : public ActivityTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScreenOnLimitTest, IdleRecordAtTheScreenTimeout) {
  onScreenOn("on");
  if (GetParam().timeout_ms != nullptr) setScreenTimeout(GetParam().timeout_ms);
  onInputEvent(1, 116);
  capture_.Clear();
  EXPECT_EQ(TicksUntilIdle(100), GetParam().idle_tick);
  EXPECT_EQ(LoggedRecords(capture_), Texts{std::string("    10.000, 104, ") + GetParam().record_text + "\n"});
}

INSTANTIATE_TEST_SUITE_P(Limits, ScreenOnLimitTest,
                         ::testing::Values(LimitCase{nullptr, 31, "30"}, LimitCase{"15000", 16, "15"},
                                           LimitCase{"15500", 16, "15"}, LimitCase{"0", 1, "0"}));

struct TimeoutCase {
  const char* text;
  uint32_t timeout_us;
};

void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.text; }

class ScreenTimeoutTest : public ActivityTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(ScreenTimeoutTest, SetsTheLimitLogsAndRecords) {
  setScreenTimeout(GetParam().text);
  EXPECT_EQ(activitySnapshot().screen_timeout_us, GetParam().timeout_us);
  const std::string text = GetParam().text;
  EXPECT_EQ(capture_.Texts("Wakescope"),
            (Texts{"WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE " + text, "c log     10.000, 7, " + text + "\n"}));
}

// Values above 30 seconds and negative ones end at 30000000, and text without a number gives 0.
// "4294968" guards the order of steps: times 1000 it exceeds 32 unsigned bits and would wrap to
// 704, so it has to be limited first.
INSTANTIATE_TEST_SUITE_P(Texts, ScreenTimeoutTest,
                         ::testing::Values(TimeoutCase{"15000", 15000000u}, TimeoutCase{"60000", 30000000u},
                                           TimeoutCase{"-5", 30000000u}, TimeoutCase{"0", 0u},
                                           TimeoutCase{"never", 0u}, TimeoutCase{"30000", 30000000u},
                                           TimeoutCase{"4294968", 30000000u}));

TEST_F(ActivityTest, ScreenOffClearsActivityAndScreenOnSetsTheMode) {
  onScreenOn("on");
  onInputEvent(1, 116);
  tickActivity();
  // Shows that the counter had moved, so that the zero after the screen goes off proves a reset.
  EXPECT_EQ(activitySnapshot().blank_user_time, 1);
  onScreenOff("off");
  const ActivityState s = activitySnapshot();
  EXPECT_EQ(s.screen_on, 0);
  EXPECT_EQ(s.user_active, 0);
  EXPECT_EQ(s.blank_user_time, 0);
  EXPECT_EQ(LoggedRecords(capture_),
            (Texts{"    10.000, 3, on\n", "    10.000, 103, |1|116|\n", "    10.000, 2, off\n"}));
}

}  // namespace
