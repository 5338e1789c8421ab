#include "event_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "options.h"
#include "files.h"
#include "test_phone.h"

namespace {

using vtx_test::LogCapture;
using vtx_test::PathExists;
using vtx_test::ReadFileOr;
using wakescope_test::LogFileRecords;
using wakescope_test::SetUptimeText;
using Texts = std::vector<std::string>;

const std::string kLog = "/data/log/wakescope.log";

// The start-up rotation's messages, each with the same result.
Texts RotationTexts(int ret) {
  const std::string r = " ret=" + std::to_string(ret);
  // The oldest generation goes first, so each rename finds its target name already free.
  return {"delete oldest log " + kLog + "3" + r, "rename log " + kLog + "2 -> " + kLog + "3" + r,
          "rename log " + kLog + "1 -> " + kLog + "2" + r, "rename log " + kLog + "0 -> " + kLog + "1" + r};
}

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A zone of its own name, so the date line shows the zone is the environment's.
    setenv("TZ", "XST-5:30", 1);
    ASSERT_TRUE(vtx_test::MakeDirs("/data/log"));
  }
  void Open() {
    ASSERT_GE(openEventLog(), 0);
    capture_.Clear();
  }
  // Records whose lines are 16 + text length bytes long at a 10-character stamp.
  void Fill(int records, size_t text_len) {
    for (int i = 0; i < records; ++i) writeRecord(1, std::string(text_len, 'a' + i % 26).c_str());
  }
  LogCapture capture_;
};

// The text before the first line end, with it.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

TEST_F(EventLogTest, FirstStartRotatesNothingAndBeginsWithTheDate) {
  const std::string before = wakescope_test::ShellDate();
  ASSERT_GE(openEventLog(), 0);
  const std::string after = wakescope_test::ShellDate();
  EXPECT_EQ(capture_.Texts("Wakescope"), RotationTexts(-1));
  const std::string date = ReadFileOr(kLog + "0");
  EXPECT_TRUE(date == before || date == after) << date << before << after;
  EXPECT_NE(date.find(" XST "), std::string::npos) << date;
  struct stat st;
  ASSERT_EQ(lstat((kLog + "0").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_uid, 1000u);
  EXPECT_EQ(st.st_gid, 1000u);
  for (const char* g : {"1", "2", "3"}) EXPECT_FALSE(PathExists(kLog + g)) << g;
}

TEST_F(EventLogTest, FifthStartDropsTheFirstRunAndKeepsThreeOlderOnes) {
  for (int run = 1; run <= 4; ++run) {
    ASSERT_GE(openEventLog(), 0);
    vtx_test::WriteFile(kLog + "0", ReadFileOr(kLog + "0") + "run " + std::to_string(run) + "\n");
  }
  capture_.Clear();
  ASSERT_GE(openEventLog(), 0);
  EXPECT_EQ(capture_.Texts("Wakescope"), RotationTexts(0));
  const std::string current = ReadFileOr(kLog + "0");
  EXPECT_EQ(current, FirstLine(current));
  for (int g = 1; g <= 3; ++g) {
    const std::string older = ReadFileOr(kLog + std::to_string(g));
    EXPECT_EQ(older, FirstLine(older) + "run " + std::to_string(5 - g) + "\n") << g;
  }
}

// The text brings its own newline and the record adds another, hence the empty line.
TEST_F(EventLogTest, BatteryRecordByteForByte) {
  vtx_test::SetUptime(123.5);
  Open();
  writeRecord(REC_BATTERY, "85\n");
  EXPECT_EQ(LogFileRecords(), "   123.500, 108, 85\n\n");
  EXPECT_EQ(capture_.Texts("Wakescope"), Texts{"wr log    123.500, 108, 85\n\n"});
}

TEST_F(EventLogTest, TextIsWrittenUnchangedAcrossLines) {
  Open();
  writeRecord(9, "first\nsecond\n\nthird");
  EXPECT_EQ(LogFileRecords(), "   100.000, 9, first\nsecond\n\nthird\n");
}

// The stamp and code take 15 characters, which leaves room for 240 of the 300 x's. The closing
// newline is cut off with the rest.
TEST_F(EventLogTest, LongRecordIsCutTo255CharactersWithoutNewline) {
  Open();
  const std::string text(300, 'x');
  writeRecord(8, text.c_str());
  const std::string expected = ("   100.000, 8, " + text).substr(0, 255);
  EXPECT_EQ(LogFileRecords(), expected);
}

TEST_F(EventLogTest, RecordsAreBufferedAndLoggedInDebugMode) {
  debug_enabled = true;
  SetUptimeText("10.00");
  Open();
  writeRecord(1, "one");
  writeRecord(110, "");
  EXPECT_EQ(LogFileRecords(), "");
  EXPECT_EQ(capture_.Texts("Wakescope"), (Texts{"c log     10.000, 1, one\n", "c log     10.000, 110, \n"}));
}

struct BoundaryCase {
  size_t last_text_len;
  bool flushed;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << "text " << c.last_text_len; }

class BufferBoundaryTest : public EventLogTest, public ::testing::WithParamInterface<BoundaryCase> {};

// A record is 16 bytes plus its text, so 7992 + 16 + 183 = 8191 stays in the buffer and one
// character more reaches 8192 and flushes.
TEST_P(BufferBoundaryTest, ReachingExactly8192BytesFlushes) {
  SetUptimeText("10.00");
  Open();
  Fill(37, 200);  // 37 * 216 = 7992 bytes
  ASSERT_EQ(LogFileRecords(), "");
  const std::string last = "    10.000, 1, " + std::string(GetParam().last_text_len, 'z') + "\n";
  writeRecord(1, std::string(GetParam().last_text_len, 'z').c_str());
  if (GetParam().flushed) {
    const std::string file = LogFileRecords();
    ASSERT_EQ(file.size(), 7992u + last.size());
    // The record that fills the buffer goes out in the same flush, behind the earlier ones.
    EXPECT_EQ(file.substr(7992), last);
    EXPECT_EQ(file.substr(0, 216), "    10.000, 1, " + std::string(200, 'a') + "\n");
  } else {
    EXPECT_EQ(LogFileRecords(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BufferBoundaryTest,
                         ::testing::Values(BoundaryCase{183, false},   // 8191 bytes
                                           BoundaryCase{184, true}));  // 8192 bytes

struct IntervalCase {
  const char* uptime;
  bool flushed;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.uptime; }

class FlushIntervalTest : public EventLogTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(FlushIntervalTest, SixtySecondsAfterTheLastFlushFlushes) {
  SetUptimeText("100.00");
  Open();
  writeRecord(1, "first");  // 100 s after the start value 0.0: flushed
  ASSERT_EQ(LogFileRecords(), "   100.000, 1, first\n");
  SetUptimeText(GetParam().uptime);
  writeRecord(1, "second");
  const std::string second = std::string("   ") + GetParam().uptime + ", 1, second\n";
  EXPECT_EQ(LogFileRecords(), "   100.000, 1, first\n" + (GetParam().flushed ? second : ""));
}

INSTANTIATE_TEST_SUITE_P(Stamps, FlushIntervalTest,
                         ::testing::Values(IntervalCase{"159.999", false}, IntervalCase{"160.000", true}));

struct SleepCase {
  const char* exit_uptime;
  std::string exit_record;  // in the file too when 60 s passed since the last flush
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << "exit at " << c.exit_uptime; }

class SleepRecordsTest : public EventLogTest, public ::testing::WithParamInterface<SleepCase> {};

// The buffer holds 7992 + 188 = 8180 bytes, and the 18 bytes of the sleep record take it past
// 8192, so it is flushed at uptime 10 without any help from the clock.
TEST_P(SleepRecordsTest, FullBufferIsFlushedWithTheSleepEnterRecord) {
  SetUptimeText("10.00");
  Open();
  Fill(37, 200);
  writeRecord(1, std::string(172, 'y').c_str());  // 8180 bytes buffered
  ASSERT_EQ(LogFileRecords(), "");
  SetUptimeText(GetParam().exit_uptime);
  capture_.Clear();
  // The argument stamps the sleep record (101), the current uptime the wake record (102). The wake
  // record at 70.000 is flushed only 59.5 seconds after the stamp 10.500, so that stamp can't be
  // what the 60 seconds are counted from.
  writeSleepRecords(10.5);
  const std::string file = LogFileRecords();
  ASSERT_GE(file.size(), 8180u);
  EXPECT_EQ(file.substr(8180), "    10.500, 101, \n" + GetParam().exit_record);
  const Texts logs = capture_.Texts("Wakescope");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs[0], "wr log     10.500, 101, \n ");
}

INSTANTIATE_TEST_SUITE_P(Exits, SleepRecordsTest,
                         ::testing::Values(SleepCase{"10.00", ""},
                                           SleepCase{"70.00", "    70.000, 102, \n"}));

// A sleep stamp of 90.5 is well past 60 seconds and yet only buffered. The wake record then
// follows the normal rule and takes both to the file in order.
TEST_F(EventLogTest, SleepEnterIsBufferedWithoutTheSixtySecondRule) {
  debug_enabled = true;
  SetUptimeText("100.00");
  Open();
  writeSleepRecords(90.5);
  EXPECT_EQ(LogFileRecords(), "    90.500, 101, \n   100.000, 102, \n");
  EXPECT_EQ(capture_.Texts("Wakescope"),
            (Texts{"c log     90.500, 101, \n ", "wr log    100.000, 102, \n"}));
}

}  // namespace
