// The host entry points: settling, finger detection and loss, input
// conditioning, the test-mode switch, lib_ver, the CSV log and close.

#include <android/log.h>
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "channel.h"
#include "hrm_settings.h"
#include "led_control.h"
#include "log_capture.h"
#include "measurement.h"
#include "measurement_log.h"
#include "motion.h"
#include "files.h"
#include "toplevel.h"
#include "top_host.h"

namespace {

using namespace top_test;
using vtx_test::LogCapture;
using vtx_test::LogLine;

constexpr int kOlderIr = 45875;  // 70 % of the older part's full scale
// The same 70 % for the newer part, whose counts end at 262143.
constexpr int kNewerIr = 183500;

bool AllZero(const Output& o) {
  return o.hr == 0 && o.spo2 == 0 && o.sq == 0 && o.interval == 0 && o.ready == 0;
}

// Counts whole lines that are equal to text; a line that merely contains it does not count.
size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return std::count(texts.begin(), texts.end(), text);
}

// A part and an infrared count that passes for a finger on it.
struct PartCase {
  bool newer;
  int ir;
};
const PartCase kParts[] = {{false, kOlderIr}, {true, kNewerIr}};

class EntryParts : public ::testing::TestWithParam<PartCase> {};

TEST_P(EntryParts, FirstTenCallsReturnZerosAndTheNewerPartRaisesIrFirst) {
  MakeDriver(GetParam().newer);
  // A marker value: it is still there after the first call on the older part, which shows that
  // this part leaves the register alone.
  ASSERT_TRUE(vtx_test::WriteFile(kIrReg, "100"));
  reset_state(0);
  EXPECT_TRUE(AllZero(Call(GetParam().ir, GetParam().ir)));
  EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), GetParam().newer ? Register(255) : "100");
  // Overwrites what the first call wrote, so a second write during the remaining nine settling
  // calls would show.
  ASSERT_TRUE(vtx_test::WriteFile(kIrReg, "1"));
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(AllZero(Call(GetParam().ir, GetParam().ir))) << i;
  EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), "1");
  // 85 is 5 | 5 << 4, the combined register with both currents at 5; neither part touches it while
  // settling.
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), GetParam().newer ? "0" : "85");
}

TEST_P(EntryParts, FingerDetectedReportsMinusOneOnceAndRaisesBothLeds) {
  MakeDriver(GetParam().newer);
  ResetAndSettle(0, GetParam().ir, GetParam().ir);
  LogCapture cap;
  // The first call after settling is the one that reports the finger.
  Output first = Call(GetParam().ir, GetParam().ir);
  EXPECT_EQ(first.ready, 1);
  EXPECT_EQ(first.hr, -1);
  EXPECT_EQ(Count(cap.Texts("PelionBio"), "Detected"), 1u);
  if (GetParam().newer) {
    EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), Register(255));
    EXPECT_EQ(vtx_test::ReadFileOr(kRedReg), Register(255));
  } else {
    // The older part packs both currents in one byte, infrared in the low four bits and red in the
    // high four: 15 | 8 << 4 is 143.
    EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(15 | 8 << 4));
  }
  // A constant signal has no pulse, so nothing may be reported after the single finger event.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Call(GetParam().ir, GetParam().ir).ready, 0) << i;
}

TEST_P(EntryParts, FingerLostReportsMinusThreeAndSwitchesRedOff) {
  MakeDriver(GetParam().newer);
  ResetAndSettle(0, GetParam().ir, GetParam().ir);
  for (int i = 0; i < 20; ++i) Call(GetParam().ir, GetParam().ir);
  LogCapture cap;
  // A quarter of the level is enough to lose the finger in one call: 45875 drops to 11468, 183500
  // to 45875.
  Output lost = Call(GetParam().ir / 4, GetParam().ir / 4);
  EXPECT_EQ(lost.ready, 1);
  EXPECT_EQ(lost.hr, -3);
  EXPECT_EQ(Count(cap.Texts("PelionBio"), "Not Detected"), 1u);
  if (GetParam().newer) {
    EXPECT_EQ(vtx_test::ReadFileOr(kRedReg), Register(0));
    EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), Register(255));
  } else {
    // Infrared stays at 15 and the red half is 0, so a returning finger can still be seen by
    // infrared.
    EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(15));
  }
  // The loss is an event as well: the next low sample reports nothing.
  EXPECT_EQ(Call(GetParam().ir / 4, GetParam().ir / 4).ready, 0);
}

TEST_P(EntryParts, CloseRestoresTheLedsAndLogs) {
  MakeDriver(GetParam().newer);
  // Seeded before the reset with the value that the older part must show again after the close.
  ASSERT_TRUE(vtx_test::WriteFile(kCombined, GetParam().newer ? "0" : "85"));
  ResetAndSettle(0, GetParam().ir, GetParam().ir);
  // One processed call raises the currents, so the close has something to undo.
  Call(GetParam().ir, GetParam().ir);
  LogCapture cap;
  close_state();
  EXPECT_EQ(cap.Texts("PelionBio").at(0), "Close State");
  if (GetParam().newer) {
    EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), Register(255));
    EXPECT_EQ(vtx_test::ReadFileOr(kRedReg), Register(0));
  } else {
    EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(5 | 5 << 4));
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, EntryParts, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return info.param.newer ? "Newer" : "Older"; });

// The IR column of the CSV line shows the count the pipeline worked on.
struct ConditionCase {
  bool newer;
  int ir;
  int processed;
};
// The older part keeps the low 16 bits: 65536 + 45000 becomes 45000 and -1 becomes 65535. The
// newer part limits to 0 ... 262143 instead, so -5 becomes 0.
const ConditionCase kConditions[] = {
    {false, 0x10000 + 45000, 45000}, {false, -1, 65535},        {false, 45000, 45000},
    {true, -5, 0},                   {true, 300000, 262143},    {true, 200000, 200000},
};

class EntryConditioning : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(EntryConditioning, CountsAreMaskedOrClamped) {
  MakeDriver(GetParam().newer);
  ResetAndSettle(1, 1000, 1000);
  // Red is 1000 to serve as a landmark in the line; no expected infrared count equals it.
  Call(GetParam().ir, 1000);
  close_state();
  std::string log = vtx_test::ReadFileOr(NewestLogPath());
  // Skips the header line, leaving the line of the single processed call.
  std::string line = log.substr(log.find('\n') + 1);
  // Cutting at the red column leaves the call number and infrared, for example "0, 45000".
  EXPECT_EQ(line.substr(0, line.find(", 1000, ")),
            "0, " + std::to_string(GetParam().processed));
}

INSTANTIATE_TEST_SUITE_P(Counts, EntryConditioning, ::testing::ValuesIn(kConditions),
                         [](const auto& info) {
                           // Named by index, because a count such as -1 is not allowed in a test
                           // name.
                           return std::string(info.param.newer ? "Newer" : "Older") + "_" +
                                  std::to_string(info.index);
                         });

TEST(Entry, TestModeSwitchesOnTheThirtiethProcessedCall) {
  MakeDriver(false);
  ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "1"));
  ResetAndSettle(0, kOlderIr, kOlderIr);
  LogCapture cap;
  // These are calls 0 to 28; the switch must come with the next one, number 29.
  for (int clk = 0; clk < 29; ++clk) Call(kOlderIr, kOlderIr);
  EXPECT_EQ(Count(cap.Texts("PelionBio"), "EOL Variable Init"), 0u);
  EXPECT_TRUE(AllZero(Call(kOlderIr, kOlderIr)));
  EXPECT_EQ(Count(cap.Texts("PelionBio"), "EOL Variable Init"), 1u);
  // 7 | 7 << 4 is 119, the older part's test currents.
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(7 | 7 << 4));
  EXPECT_EQ(curr_mode, 1);
}

TEST(Entry, EolFileMissingOrZeroKeepsMeasuring) {
  // nullptr stands for a missing file, as opposed to an empty one.
  for (const char* content : std::vector<const char*>{"0", "", nullptr}) {
    MakeDriver(false);
    if (content) {
      ASSERT_TRUE(vtx_test::WriteFile(kEolTest, content));
    } else {
      ASSERT_TRUE(vtx_test::RemovePath(kEolTest));
    }
    ResetAndSettle(0, kOlderIr, kOlderIr);
    // Runs well past the thirtieth call, where a request would have been seen.
    for (int clk = 0; clk < 100; ++clk) Call(kOlderIr, kOlderIr);
    EXPECT_EQ(curr_mode, 0) << (content ? content : "missing");
  }
}

TEST(Entry, ResetWritesLibVerAndItsLogLine) {
  MakeDriver(false);
  LogCapture cap;
  reset_state(0);
  std::string expected = "4.3C\n";
  // The file receives a fixed block of 128 bytes: five characters of text, then 123 zero bytes.
  expected.resize(128, '\0');
  EXPECT_EQ(vtx_test::ReadFileOr(kLibVer), expected);
  EXPECT_EQ(cap.Lines().back(),
            (LogLine{ANDROID_LOG_INFO, "PelionBio",
                     "Reset Done PART TYPE : 0, AGC LED ir : 5, red : 5, LOGENALBE : 0"}));
}

TEST(Entry, MissingLibVerIsLoggedAsAnError) {
  MakeDriver(true);
  ASSERT_TRUE(vtx_test::RemovePath(kLibVer));
  LogCapture cap;
  reset_state(1);
  std::vector<LogLine> lines = cap.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      LogLine{ANDROID_LOG_ERROR, "PelionBio",
                              "File Open Failed : /sys/class/sensors/hrm_sensor/lib_ver"}),
            lines.end());
  // The reset goes on after the failed write and still ends with its summary line.
  EXPECT_EQ(lines.back().text,
            "Reset Done PART TYPE : 4, AGC LED ir : 255, red : 255, LOGENALBE : 1");
}

// The version runs straight into the first column name, and the pieces join into one line with a
// single newline at its end.
const char kHeader[] =
    "#4.3CNo, IR, RED, ACCEL_X, ACCEL_Y, ACCEL_Z, BLE_HR, D_HR, E_HR, P_HR, SPO2, I_SPO2, READY, "
    "INTERVAL, SNR, IR_AC, IR_DC, RED_AC, RED_DC, IR LED, RED LED, Motion Gvect, Correlation, "
    "CorrFlag, HRUpdateFlag, DC_slope, HRMotionFlag, SP02MotionFlag, Context, Accel Amp, \n";

TEST(EntryLog, HeaderCarriesTheVersionAndEveryProcessedCallALine) {
  MakeDriver(true);
  ResetAndSettle(1, kNewerIr, kNewerIr);
  for (int i = 0; i < 5; ++i) Call(kNewerIr, kNewerIr);
  close_state();
  std::string path = NewestLogPath();
  EXPECT_EQ(path.rfind("/data/HRM/hrs4402_hrm_log_", 0), 0u) << path;
  std::string log = vtx_test::ReadFileOr(path);
  // sizeof counts the terminating zero, which the file does not hold.
  ASSERT_EQ(log.substr(0, sizeof(kHeader) - 1), kHeader);
  // One header and five calls; the settling calls leave no line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
}

TEST(EntryLog, OlderPartLogName) {
  MakeDriver(false);
  reset_state(1);
  close_state();
  std::string name = NewestLogPath();
  // hrs4400_hrm_log_YYYYMMDD-HHMMSS.csv
  EXPECT_EQ(name.rfind("/data/HRM/hrs4400_hrm_log_", 0), 0u) << name;
  // Compares lengths only, which pins the width of the time stamp without depending on the clock.
  EXPECT_EQ(name.size(), std::string("/data/HRM/hrs4400_hrm_log_20261218-093000.csv").size());
}

struct PlantedCase {
  const char* name;
  bool root_only_target;  // else the links dangle
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class EntryLogLinks : public ::testing::TestWithParam<PlantedCase> {};

// Links at the names the next log may take (the local time to the second).
TEST_P(EntryLogLinks, ALinkAtTheLogsNameIsNotFollowed) {
  MakeDriver(true);
  reset_state(1);  // makes the directory
  close_state();
  ASSERT_TRUE(vtx_test::RemovePath(NewestLogPath()));
  const std::string target = "/data/root_only";
  if (GetParam().root_only_target) {
    ASSERT_TRUE(vtx_test::WriteFile(target, "secret\n", 0600));
  }
  const time_t now = time(nullptr);
  for (time_t t = now; t < now + 5; ++t) {
    struct tm local;
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    char name[128];
    strftime(name, sizeof(name), "/data/HRM/hrs4402_hrm_log_%Y%m%d-%H%M%S.csv", &local);
    ASSERT_EQ(symlink(target.c_str(), name), 0) << name;
  }
  reset_state(1);
  EXPECT_EQ(logfile, nullptr);
  for (int i = 0; i < 20; ++i) Call(kNewerIr, kNewerIr);
  close_state();
  EXPECT_EQ(vtx_test::ReadFileOr(target, "(absent)"), GetParam().root_only_target ? "secret\n" : "(absent)");
  struct stat st;
  if (GetParam().root_only_target) {
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat("/data/HRM", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0776u & ~mask);
}

INSTANTIATE_TEST_SUITE_P(Targets, EntryLogLinks,
                         ::testing::Values(PlantedCase{"RootOnlyFile", true}, PlantedCase{"Dangling", false}),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

// Descriptors this process holds on files under /data/HRM.
int OpenLogs() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char link[64], target[256];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    // readlink does not terminate the text, so one byte is kept free for the zero added below. For
    // an unused descriptor it fails and the loop moves on.
    ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (strstr(target, "/data/HRM/")) ++count;
  }
  return count;
}

TEST(EntryLog, ASecondLoggedResetLeavesOneLogOpen) {
  MakeDriver(false);
  ResetAndSettle(1, kOlderIr, kOlderIr);
  for (int i = 0; i < 30; ++i) Call(kOlderIr, kOlderIr);
  ASSERT_EQ(OpenLogs(), 1);
  reset_state(1);
  // The second reset has to close the earlier log as it opens its own, or each logged reset would
  // leak a descriptor.
  EXPECT_EQ(OpenLogs(), 1);
  close_state();
  EXPECT_EQ(OpenLogs(), 0);
}

TEST(EntryLog, ClosingTheEarlierLogKeepsAllItsLines) {
  MakeDriver(false);
  ResetAndSettle(1, kOlderIr, kOlderIr);
  for (int i = 0; i < 30; ++i) Call(kOlderIr, kOlderIr);
  std::string first = NewestLogPath();
  // Keep the file under another name, so a new log in the same second
  // cannot truncate it.
  std::string kept = "/data/HRM/kept.csv";
  // A hard link names the same file, so lines still buffered for the open log reach kept.csv even
  // after the first name is removed.
  ASSERT_EQ(link(first.c_str(), kept.c_str()), 0);
  ASSERT_TRUE(vtx_test::RemovePath(first));
  reset_state(1);
  std::string content = vtx_test::ReadFileOr(kept);
  // The header and 30 calls. Nothing closed the log explicitly, so the second reset must have
  // flushed it.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 31);
  // Eleven characters after the last newline before "29, " cover the call number and the infrared
  // column.
  EXPECT_EQ(content.substr(content.rfind("\n29, ") + 1, 11), "29, 45875, ");
  close_state();
}

TEST(EntryLog, ResetWithoutLoggingKeepsAnOpenLog) {
  MakeDriver(false);
  reset_state(1);
  FILE* open_log = logfile;
  ASSERT_NE(open_log, nullptr);
  reset_state(0);
  // The same stream must survive; a reset without logging neither closes nor replaces it.
  EXPECT_EQ(logfile, open_log);
  close_state();
}

// A line of known values, to pin the formats column by column.
void SetKnownState() {
  clk = 7;
  g_hr = 72.5f;
  g_spo2 = 0.5f;
  g_ready = 1;
  g_interval_cnt = 83;
  g_sq = 1.25f;
  // Scales the AC and DC columns: 0.5 * 65535 prints as 32767.500000 and 0.0078125 * 65535 as
  // 511.992188.
  MAXCOUNT = 65535;
  ir_led = 15;
  r_led = 8;
  toplevel_state* t = toplevel_get_instance();
  // Converted back through float, this prints as 71.999998 and not as 72.
  t->hr_omega = 0.0753982237f;  // 72 BPM
  t->hr_omega_avg = 0.0753982237f;
  t->spo2 = 96.5f;
  t->correlation = 0.875f;
  t->corr_flag = 0;
  t->hrm_result = 1;
  t->hr_motion = 382;
  t->spo2_motion = 623;
  t->context = 1;
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  channel_state* red = channel_get_instance(CHANNEL_R);
  ir->ac_amplitude = 0.0078125f;
  ir->dc_level = 0.5f;
  ir->dc_slope = -0.0000152587890625f;  // 2^-16
  red->ac_amplitude = 0.00390625f;
  red->dc_level = 0.25f;
  red->dc_slope = 0.000030517578125f;   // 2^-15
  motion_get_instance()->activity = 0.125f;
  motion_comp_get_instance()->accel_amp = 2.5f;
}

// The inputs of the call, in column order: infrared, red, the three acceleration axes and the
// BLE_HR value.
const measurement_record kRecord = {45000, 30000, 0.5f, -1.25f, 9.75f, 70};

TEST(EntryLog, CsvLineFormat) {
  SetKnownState();
  char line[1024];
  measurement_csv_line(line, sizeof(line), &kRecord);
  EXPECT_STREQ(line,
               "7, 45000, 30000, 0.500000, -1.250000, 9.750000, 70, 72.500000, 71.999998, "
               "71.999998, 0.500000, 96.500000, 1, 83, 1.250000, 511.992188, 32767.500000, "
               "255.996094, 16383.750000, 15, 8, 0.125000, 0.875000, 0, 1, -0.000015, 382, 623, "
               "1, 2.500000, \n");
}

TEST(EntryLog, DiagnosticLineEveryFiftyCallsWithBothSlopes) {
  SetKnownState();
  char line[1024];
  measurement_diag_line(line, sizeof(line), &kRecord);
  // Differs from the CSV line in the slopes, printed for both channels without sign and scaled by
  // 262143: 2^-16 gives 3.999985 and 2^-15 gives 7.999969.
  EXPECT_STREQ(line,
               "7, 45000, 30000, 0.500000, -1.250000, 9.750000, 70, 72.500000, 71.999998, "
               "71.999998, 0.500000, 96.500000, 1, 83, 1.250000, 511.992188, 32767.500000, "
               "255.996094, 16383.750000, 15, 8, 0.125000, 0.875000, 0, 1, 3.999985, 7.999969, "
               "382, 623, 1, 2.500000, ");

  MakeDriver(false);
  // The reset starts real calls from 0, so the line numbers below do not depend on the values set
  // by hand above.
  ResetAndSettle(0, kOlderIr, kOlderIr);
  LogCapture cap;
  for (int i = 0; i < 120; ++i) Call(kOlderIr, kOlderIr);
  std::vector<std::string> diag;
  // Other messages share the tag; the two equal counts in a row pick out the diagnostic lines.
  for (const std::string& t : cap.Texts("PelionBio"))
    if (t.find(", 45875, 45875, ") != std::string::npos) diag.push_back(t);
  // 120 calls are numbered 0 to 119, so lines fall on 0, 50 and 100.
  ASSERT_EQ(diag.size(), 3u);
  EXPECT_EQ(diag[0].rfind("0, 45875, 45875, ", 0), 0u);
  EXPECT_EQ(diag[1].rfind("50, 45875, 45875, ", 0), 0u);
  EXPECT_EQ(diag[2].rfind("100, 45875, 45875, ", 0), 0u);
  // Ends in the separator without the newline that the CSV line has.
  EXPECT_EQ(diag[2].back(), ' ');
}

}  // namespace
