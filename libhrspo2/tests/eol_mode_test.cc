// End-of-line test mode through the host API: entering and leaving, the
// start condition, the phases, the timing check and the result files.

#include <android/log.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eol_mode.h"
#include "files.h"
#include "hrm_settings.h"
#include "log_capture.h"
#include "measurement.h"
#include "top_host.h"

namespace {

using namespace top_test;
using vtx_test::LogCapture;

// Controls the test mode as the factory would, through two driver files: kEolTest asks for the
// mode and kHrRange selects the phase, "2" for the signal and "3" for the noise. EnterTest brings
// the driver into the mode, then CallUntil feeds constant samples until an expected log line marks
// the end of a step. The order matters: the signal phase is run to its end before the noise phase
// is requested, and results are read after "P2PHASE Finished".
constexpr int kFingerIr = 45875;

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return std::count(texts.begin(), texts.end(), text);
}

// The timing check measures processor time, so each call of the noise
// phase burns 2 ms of it, like a busy sensor service at 100 Hz would.
void BurnCpu() {
  // Spins rather than sleeps, because clock() does not advance while the process sleeps.
  clock_t start = clock();
  while (clock() - start < 2 * CLOCKS_PER_SEC / 1000) {
  }
}

// The parameter selects the part: true for the newer one.
class EolMode : public ::testing::TestWithParam<bool> {
 protected:
  bool newer() const { return GetParam(); }
  // A finger on the sensor, then the fixture's request seen at the 30th call.
  void EnterTest() {
    MakeDriver(newer());
    ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "1"));
    // No phase is requested yet, so a test decides itself when collecting starts.
    ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "0"));
    ResetAndSettle(0, kFingerIr, kFingerIr);
    for (int i = 0; i < 30; ++i) Call(kFingerIr, kFingerIr);
    // A failed ASSERT here leaves only this helper; the calling test body carries on.
    ASSERT_EQ(curr_mode, 1);
  }
  // Calls until the call in which `text` is logged; false if it never is.
  bool CallUntil(LogCapture& cap, const std::string& text, int limit, int ir, int red,
                 bool burn = false) {
    for (int i = 0; i < limit; ++i) {
      Output o = Call(ir, red);
      // The test mode must not hand out measurement results, so this is checked on every call made
      // through here.
      EXPECT_EQ(o.ready, 0);
      EXPECT_EQ(o.hr, 0);
      if (burn) BurnCpu();
      // Searches everything captured since the last Clear, so a text logged earlier already ends
      // the loop after its first call.
      if (Count(cap.Texts("PelionBio"), text)) return true;
    }
    return false;
  }
};

TEST_P(EolMode, EnteringSetsTheTestCurrentsAndLeavingRestoresThem) {
  EnterTest();
  if (newer()) {
    EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), Register(80));
    EXPECT_EQ(vtx_test::ReadFileOr(kRedReg), Register(80));
  } else {
    EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(7 | 7 << 4));
  }
  LogCapture cap;
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "2"));
  // A constant level has no deviation, hence the zeros; 200 is the number of samples collected.
  ASSERT_TRUE(CallUntil(cap, "P1PHASE Finished : 200, 0.000000, 0.000000", 400, 1000, 1000));
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "3"));
  ASSERT_TRUE(CallUntil(cap, "P2PHASE Finished", 5000, 2000, 2000, true));
  // The request to leave is made after both phases are done; without a finished test it has no
  // effect, as OtherPhasesNeverCollectAndTheTestStays checks.
  ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "0"));
  ASSERT_TRUE(CallUntil(cap, "Internal Reset Done", 20, 2000, 2000));
  EXPECT_EQ(curr_mode, 0);
  if (newer()) {
    EXPECT_EQ(vtx_test::ReadFileOr(kIrReg), Register(255));
    EXPECT_EQ(vtx_test::ReadFileOr(kRedReg), Register(255));
  } else {
    // Back to the measuring currents, the same 15 | 8 << 4 that finger detection sets.
    EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(15 | 8 << 4));
  }
  // The next call starts a fresh settling.
  cap.Clear();
  Call(kFingerIr, kFingerIr);
  EXPECT_EQ(cap.Texts("PelionBio").at(0), "Remove initial drift0 : 45875");
}

TEST_P(EolMode, HighInfraredWaitsFortyEightCallsBeforeTheSignalPhase) {
  EnterTest();
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "2"));
  LogCapture cap;
  ASSERT_TRUE(CallUntil(cap, "IR start conde retry expired", 200, 6000, 6000));
  std::vector<std::string> texts = cap.Texts("PelionBio");
  // CallUntil stops in the call that gives up waiting, so the count includes that call: 48 that
  // waited and the one that went on.
  EXPECT_EQ(Count(texts, "P1 Start Cond Wait: 0, ir : 6000, Retry"), 49u);
  EXPECT_EQ(Count(texts, "P1 PHASE IR high : 6000"), 49u);
  // The phase starts in the same call in which the retries run out, not in the one after.
  EXPECT_EQ(texts.back(), "P1PHASE started");
}

TEST_P(EolMode, LowInfraredStartsTheSignalPhaseAtOnce) {
  EnterTest();
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "2"));
  LogCapture cap;
  ASSERT_TRUE(CallUntil(cap, "P1PHASE started", 40, 1000, 1000));
  // A single attempt is logged because 1000 passes the start condition that 6000 fails.
  EXPECT_EQ(Count(cap.Texts("PelionBio"), "P1 Start Cond Wait: 0, ir : 1000, Retry"), 1u);
}

TEST_P(EolMode, OtherPhasesNeverCollectAndTheTestStays) {
  // Another number, an empty file and a word: none of them selects a phase.
  for (const char* range : {"1", "4", "", "x"}) {
    EnterTest();
    ASSERT_TRUE(vtx_test::WriteFile(kHrRange, range));
    LogCapture cap;
    EXPECT_FALSE(CallUntil(cap, "P1PHASE started", 600, 1000, 1000)) << range;
    ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "0"));
    // The mode stays even though the file now asks to leave, since no phase has finished.
    EXPECT_FALSE(CallUntil(cap, "Internal Reset Done", 100, 1000, 1000)) << range;
    EXPECT_EQ(curr_mode, 1);
    std::vector<std::string> texts = cap.Texts("PelionBio");
    EXPECT_NE(Count(texts, "EOL Phase Check : 59 0 0"), 0u);
  }
}

TEST_P(EolMode, MissingPhaseFileIsLoggedAndWaits) {
  EnterTest();
  ASSERT_TRUE(vtx_test::RemovePath(kHrRange));
  LogCapture cap;
  // A missing file selects no phase; the error is logged and the mode keeps waiting.
  EXPECT_FALSE(CallUntil(cap, "P1PHASE started", 100, 1000, 1000));
  std::vector<vtx_test::LogLine> lines = cap.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      vtx_test::LogLine{ANDROID_LOG_ERROR, "PelionBio",
                                        "File Open Failed : " + kHrRange}),
            lines.end());
}

TEST_P(EolMode, IdenticalChannelsGiveRFactorOneAndTheDcFile) {
  EnterTest();
  ASSERT_TRUE(vtx_test::WriteFile(kEolResult, ""));
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "2"));
  LogCapture cap;
  // Signal phase: 1000 and 1020 alternating (mean 1010, deviation 10).
  bool finished = false;
  // CallUntil feeds constant values, so the alternating signal needs its own loop. Wherever
  // collecting starts, 200 samples in a row hold 100 of each value.
  for (int i = 0; i < 400 && !finished; ++i) {
    int v = 1000 + 20 * (i % 2);
    Call(v, v);
    finished = Count(cap.Texts("PelionBio"), "P1PHASE Finished : 200, 10.000000, 10.000000");
  }
  ASSERT_TRUE(finished);
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "3"));
  ASSERT_TRUE(CallUntil(cap, "P2PHASE Finished", 5000, 2000, 2000, true));

  std::string result = vtx_test::ReadFileOr(kEolResult);
  ASSERT_EQ(result.size(), 128u);
  std::string line = result.substr(0, result.find('\0'));
  // Deviations, means and their ratios: 10 / 1010 is 0.0099, printed as 0.01.
  EXPECT_EQ(line.rfind("10.00,10.00,1010.00,1010.00,0.01,0.01,", 0), 0u) << line;
  // The noise phase was constant at 2000, so its deviations are zero. Start and end are compared
  // separately, which leaves the fields between them open.
  const std::string tail = ",2000.00,2000.00,0.00,0.00,1.0000\n";
  ASSERT_GT(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  // The text is padded to 128 bytes with zeros and nothing else.
  EXPECT_EQ(std::count(result.begin() + line.size(), result.end(), '\0'),
            static_cast<long>(128 - line.size()));
  std::vector<std::string> texts = cap.Texts("PelionBio");
  // The same text is logged without its newline.
  EXPECT_NE(Count(texts, line.substr(0, line.size() - 1)), 0u);
  EXPECT_EQ(Count(texts, "EOLRAW:1000,1000"), 100u);
  EXPECT_EQ(Count(texts, "EOLRAW:1020,1020"), 100u);
  EXPECT_EQ(vtx_test::ReadFileOr("/data/hrm_dc"), "2000.00,2000.00\n");
}

TEST_P(EolMode, RawTestFileWhenTheMeasurementIsLogged) {
  MakeDriver(newer());
  ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "1"));
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "2"));
  // EnterTest resets with logging off, and the raw file needs it on, so the entry is spelled out
  // here.
  ResetAndSettle(1, kFingerIr, kFingerIr);
  for (int i = 0; i < 30; ++i) Call(kFingerIr, kFingerIr);
  LogCapture cap;
  ASSERT_TRUE(CallUntil(cap, "P1PHASE Finished : 200, 0.000000, 0.000000", 400, 1500, 1400));
  ASSERT_TRUE(vtx_test::WriteFile(kHrRange, "3"));
  ASSERT_TRUE(CallUntil(cap, "P2PHASE Finished", 5000, 1600, 1300, true));
  std::string raw = vtx_test::ReadFileOr("/data/hrs4400_log_test.csv");
  EXPECT_EQ(raw.rfind("IR,RED\nP1 Raw\n1500,1400\n", 0), 0u);
  // The noise heading follows directly on the last signal sample.
  EXPECT_NE(raw.find("1500,1400\nP2 Raw\n1600,1300\n"), std::string::npos);
  // The column line, the P1 heading, 200 signal samples, the P2 heading, 256 noise samples and the
  // two summary lines: 461.
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 1 + 1 + 200 + 1 + 256 + 2);
  // The match ends after the last DC value; the fields after it are not compared.
  EXPECT_NE(raw.find("ITEM, P2P_IR, DC_IR, P2P_R, DC_R, IR AC/DC, R AC/DC, NOISE_IR, DC_IR, "
                     "NOISE_R, DC_R, 2SEC, RFactor, ETime\nDATA, 0.000000, 1500.000000, 0.000000, "
                     "1400.000000, 0.000000, 0.000000, 0.000000, 1600.000000, 0.000000, "
                     "1300.000000, "),
            std::string::npos);
  close_state();
}

// The driver file is read bounded (9 bytes) and terminated before parsing.
struct ModeCase {
  const char* content;
  int mode;
};
// The limit shows in the last two: of 34 ones the first nine are parsed, and in "000000000001" the
// 1 is the twelfth character and is never read.
const ModeCase kModes[] = {
    {"1", 1},  {"1\n", 1}, {"0", 0}, {"", 0}, {"abc", 0}, {" 1", 1},
    {"1111111111111111111111111111111111", 111111111}, {"000000000001", 0},
};

TEST(EolModeCheck, ReadsAtMostNineBytes) {
  for (const ModeCase& c : kModes) {
    ASSERT_TRUE(vtx_test::WriteFile(kEolTest, c.content));
    EXPECT_EQ(mode_check(), c.mode) << c.content;
  }
  ASSERT_TRUE(vtx_test::RemovePath(kEolTest));
  // A missing file counts as no request.
  EXPECT_EQ(mode_check(), 0);
}

TEST(EolClock, ElapsedTimeSurvivesTheWrapOfTheIntClock) {
  EXPECT_FLOAT_EQ(eol_seconds_between(1000000, 3500000), 2.5f);
  // 499999 steps reach INT_MAX, one more wraps to INT_MIN and 500000 follow: 1000000 microseconds,
  // or one second. A plain int subtraction would overflow here.
  EXPECT_FLOAT_EQ(eol_seconds_between(INT_MAX - 499999, INT_MIN + 500000), 1.0f);
  EXPECT_FLOAT_EQ(eol_seconds_between(INT_MIN + 10, INT_MIN + 2010), 0.002f);
}

INSTANTIATE_TEST_SUITE_P(Parts, EolMode, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Newer" : "Older"; });

}  // namespace
