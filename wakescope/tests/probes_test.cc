/*
 * Checks the probes that read kernel and battery files and turn them into records, each with its
 * own code from 106 to 110. A test writes the file, calls the probe, and compares the return value
 * and the records taken from the captured log. Several cases call a probe more than once, because
 * some probes keep their descriptor open or remember that a value was already read. Such state
 * carries over between calls, so the order of the calls within a test matters.
 */
#include "probes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "options.h"
#include "files.h"
#include "test_phone.h"

namespace {

using vtx_test::LogCapture;
using vtx_test::WriteFile;
using wakescope_test::LoggedRecords;
using Texts = std::vector<std::string>;

const char kStamp[] = "    10.000, ";

// Records are stamped 10.000 and so stay buffered; debug mode logs each one.
class ProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_enabled = true;
    wakescope_test::SetUptimeText("10.00");
  }
  // Builds the complete record, closing newline included. Tests of long texts cut the result to
  // 255 characters themselves.
  std::string Record(int code, const std::string& text) {
    return std::string(kStamp) + std::to_string(code) + ", " + text + "\n";
  }
  LogCapture capture_;
};

// The stamp and code take 17 characters, so 238 of the 400 w's remain and the closing newline is
// lost.
TEST_F(ProbesTest, WakelockListIsRecordedUpTo255Characters) {
  const std::string list(400, 'w');
  WriteFile("/d/active_wakelocks", list);
  EXPECT_EQ(readWakelocks(), 1);
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(106, list).substr(0, 255)});
}

TEST_F(ProbesTest, WakelockListShortTextIsRecordedAsRead) {
  WriteFile("/d/active_wakelocks", "PowerManagerService.WakeLocks\n");
  EXPECT_EQ(readWakelocks(), 1);
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(106, "PowerManagerService.WakeLocks\n")});
}

// Both cases return -1, but only the failed open is logged; an empty file fails silently.
TEST_F(ProbesTest, WakelockListMissingOrEmptyFails) {
  EXPECT_EQ(readWakelocks(), -1);
  EXPECT_EQ(capture_.Texts("Wakescope"),
            Texts{"open wakelock node fail /d/active_wakelocks No such file or directory"});
  capture_.Clear();
  WriteFile("/d/active_wakelocks", "");
  EXPECT_EQ(readWakelocks(), -1);
  EXPECT_TRUE(capture_.Texts("Wakescope").empty());
}

// One suspend_stats file, the return value for it and the text of its 107 record.
struct SuspendCase {
  const char* name;
  std::string stats;
  int result;
  std::string summary;  // empty: no record
};

void PrintTo(const SuspendCase& c, std::ostream* os) { *os << c.name; }

class SuspendStatsTest : public ProbesTest, public ::testing::WithParamInterface<SuspendCase> {};

const std::string kStatsHead = "success: 12\nfail: 3\nfailed_freeze: 0\nfailures:\n";

TEST_P(SuspendStatsTest, SummaryOfTheLastFailure) {
  WriteFile("/d/suspend_stats", GetParam().stats);
  EXPECT_EQ(readSuspendStats(), GetParam().result);
  const Texts expected =
      GetParam().summary.empty() ? Texts{} : Texts{Record(107, GetParam().summary)};
  EXPECT_EQ(LoggedRecords(capture_), expected);
}

// The summary is "~~" followed by device, errno and step, each taken from its line starting at the
// colon. A field without a line, or with a line that has no colon, becomes "(null)", and the last
// line for a field wins. A first line that is empty or just "x" makes the probe return -1 without
// a record.
INSTANTIATE_TEST_SUITE_P(
    Texts, SuspendStatsTest,
    ::testing::Values(
        SuspendCase{"AllFields",
                    kStatsHead + "  last_failed_dev:\talarm\n\t\t\n  last_failed_errno:\t-16\n\t\t\t-16\n"
                                 "  last_failed_step:\tsuspend\n\t\t\tsuspend\n",
                    1, "~~:\talarm:\t-16:\tsuspend"},
        SuspendCase{"NoErrno", kStatsHead + "  last_failed_dev:\talarm\n  last_failed_step:\tresume\n", 1,
                    "~~:\talarm(null):\tresume"},
        SuspendCase{"NoFields", kStatsHead, 1, "~~(null)(null)(null)"},
        SuspendCase{"LaterLineWins",
                    kStatsHead + "last_failed_dev: a\nlast_failed_dev: b\nlast_failed_errno: -1\n", 1,
                    "~~: b: -1(null)"},
        SuspendCase{"StepWithoutColon", kStatsHead + "last_failed_step suspend\n", 1,
                    "~~(null)(null)(null)"},
        SuspendCase{"FirstLineShort", "x\nlast_failed_dev: a\n", -1, ""},
        SuspendCase{"FirstLineEmpty", "\nlast_failed_dev: a\n", -1, ""},
        SuspendCase{"Empty", "", -1, ""}),
    [](const ::testing::TestParamInfo<SuspendCase>& info) { return info.param.name; });

// A failed open isn't remembered, so the second call finds the new file. After that the open
// descriptor keeps the file readable even when its path has been removed.
TEST_F(ProbesTest, SuspendStatsAreKeptOpenAndReopenedOnlyAfterAFailedOpen) {
  EXPECT_EQ(readSuspendStats(), -1);
  EXPECT_EQ(capture_.Texts("Wakescope"), Texts{"!@ open fail /d/suspend_stats"});
  WriteFile("/d/suspend_stats", "success: 1\nlast_failed_dev: a\n");
  EXPECT_EQ(readSuspendStats(), 1);
  ASSERT_TRUE(vtx_test::RemovePath("/d/suspend_stats"));
  EXPECT_EQ(readSuspendStats(), 1);  // read again from its start through the kept descriptor
  EXPECT_EQ(LoggedRecords(capture_), (Texts{Record(107, "~~: a(null)(null)"), Record(107, "~~: a(null)(null)")}));
}

const char kBattery[] = "/sys/class/power_supply/battery/capacity";

// Three reads through one descriptor: the second sees the new value because reading starts at the
// beginning again, and the third still works with the path gone.
TEST_F(ProbesTest, BatteryIsKeptOpenAndRewound) {
  WriteFile(kBattery, "85\n");
  EXPECT_EQ(readBattery(), 0);
  WriteFile(kBattery, "84\n");  // same file, new contents
  EXPECT_EQ(readBattery(), 0);
  ASSERT_TRUE(vtx_test::RemovePath(kBattery));
  EXPECT_EQ(readBattery(), 0);
  EXPECT_EQ(LoggedRecords(capture_), (Texts{Record(108, "85\n"), Record(108, "84\n"), Record(108, "84\n")}));
}

// Unlike the wakelock list, an empty battery file is no failure: it returns 0 and writes a record
// with an empty text.
TEST_F(ProbesTest, BatteryMissingFailsAndIsTriedAgain) {
  EXPECT_EQ(readBattery(), -1);
  EXPECT_EQ(capture_.Texts("Wakescope"), Texts{std::string("batt read fail ") + kBattery});
  WriteFile(kBattery, "");
  EXPECT_EQ(readBattery(), 0);  // an empty read gives an empty text
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(108, "")});
}

TEST_F(ProbesTest, BatteryReadIsBoundedTo31Bytes) {
  WriteFile(kBattery, std::string(40, '9'));
  EXPECT_EQ(readBattery(), 0);
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(108, std::string(31, '9'))});
}

const char kPossible[] = "/sys/devices/system/cpu/possible";

// Each cpu probe first tries to read the possible cpus until that has worked once. Calls one and
// two fail, with a missing and then an empty file, but still record the cpu line. Call three adds
// the 110 record ahead of its 109 record, and call four doesn't repeat it.
TEST_F(ProbesTest, PossibleCpusAreRetriedUntilRead) {
  WriteFile("/proc/stat", "cpu  10 20 30 40\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(vtx_test::RemovePath(kPossible));
  EXPECT_EQ(readCpuStat(), 0);
  WriteFile(kPossible, "");
  EXPECT_EQ(readCpuStat(), 0);
  WriteFile(kPossible, "0-3\n");
  EXPECT_EQ(readCpuStat(), 0);
  EXPECT_EQ(readCpuStat(), 0);
  const std::string stat = Record(109, "cpu  10 20 30 40\n");
  EXPECT_EQ(LoggedRecords(capture_), (Texts{stat, stat, Record(110, "0-3\n"), stat, stat}));
  const Texts logs = capture_.Texts("Wakescope");
  // Index 1 is the first call's cpu record, so the two failure texts stand at 0 and 2.
  EXPECT_EQ(logs[0], "possiblecpu read fail");
  EXPECT_EQ(logs[2], "possiblecpu read null");
}

TEST_F(ProbesTest, PossibleCpuResults) {
  WriteFile(kPossible, "0-7\n");
  EXPECT_EQ(readPossibleCpu(), 1);
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(110, "0-7\n")});
}

// The line is far longer than a record. It is cut after 255 characters, which leaves "cpu  " and
// 233 of the 600 digits, and nothing of it spills into a second record.
TEST_F(ProbesTest, CpuStatFirstLineOfAnyLength) {
  const std::string line = "cpu  " + std::string(600, '1') + "\n";
  WriteFile("/proc/stat", line + "cpu0 1\n");
  WriteFile(kPossible, "0\n");
  EXPECT_EQ(readCpuStat(), 0);
  EXPECT_EQ(LoggedRecords(capture_), (Texts{Record(110, "0\n"), Record(109, line).substr(0, 255)}));
}

// An empty file still returns 0, so the return value alone doesn't tell whether a cpu record was
// written.
TEST_F(ProbesTest, CpuStatEmptyWritesNothing) {
  WriteFile("/proc/stat", "");
  WriteFile(kPossible, "0\n");
  EXPECT_EQ(readCpuStat(), 0);
  EXPECT_EQ(LoggedRecords(capture_), Texts{Record(110, "0\n")});
}

}  // namespace
