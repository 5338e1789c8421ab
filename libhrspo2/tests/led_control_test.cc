/*
 * Exercises the LED current control against register files at the sensor's sysfs paths. Currents,
 * part type and limits are globals that persist between tests, so a test sets what it relies on,
 * usually by creating the files, choosing the part and then assigning the currents. Older parts
 * pack both currents into one combined register, while type 4 uses one register per colour. The
 * tests read the files back to see what was written and compare captured log lines, order
 * included. The last group feeds simulated counts through the 40-sample saturation calibration.
 */
#include "led_control.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel.h"
#include "hrm_settings.h"
#include "measurement.h"
#include "log_capture.h"
#include "files.h"

namespace {

const std::string kDir = "/sys/class/sensors/hrm_sensor/";
const std::string kCombined = kDir + "led_current";
const std::string kIr = kDir + "led_current2";
const std::string kRed = kDir + "led_current1";

using vtx_test::LogCapture;
using vtx_test::LogLine;

LogLine Info(const std::string& text) { return {ANDROID_LOG_INFO, "PelionBio", text}; }
LogLine Error(const std::string& text) { return {ANDROID_LOG_ERROR, "PelionBio", text}; }

// A register write is the decimal text padded with zero bytes to ten, so 109 becomes three digits
// and seven NULs. Comparing the whole string also checks the length.
std::string Register(int value) {
  std::string text = std::to_string(value);
  text.resize(10, '\0');
  return text;
}

void MakeRegisters() {
  // Files start empty, so a later "" shows that nothing was written. A failed ASSERT here leaves
  // only this helper, not the calling test.
  for (const std::string& path : {kCombined, kIr, kRed}) ASSERT_TRUE(vtx_test::WriteFile(path, ""));
}

void UsePart(int part_type) {
  // The type must be set first, because hrm_set_part_limits derives the limits from it.
  hrs4400_part_type = part_type;
  hrm_set_part_limits();
}

TEST(LedRegisters, CombinedWriteIsTenBytesWithItsLogLines) {
  MakeRegisters();
  UsePart(0);
  ir_led = 13;
  r_led = 6;
  LogCapture cap;
  EXPECT_EQ(write_led_register(), 0);
  // IR takes the low four bits and red the next four: 13 + 6 * 16 = 109 = 0x6d, the value in the
  // log line.
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(13 | 6 << 4));
  EXPECT_EQ(cap.Lines(), (std::vector<LogLine>{Info("AGC write_led_register ir 13, r 6"),
                                               Info("AGC Control : 0x6d")}));
}

TEST(LedRegisters, SeparateWritesAreSilent) {
  MakeRegisters();
  ir_led = 255;
  r_led = 96;
  LogCapture cap;
  EXPECT_EQ(write_led_ir_register(), 0);
  EXPECT_EQ(write_led_r_register(), 0);
  EXPECT_EQ(vtx_test::ReadFileOr(kIr), Register(255));
  EXPECT_EQ(vtx_test::ReadFileOr(kRed), Register(96));
  EXPECT_TRUE(cap.Lines().empty());
}

void RemoveRegisters() {
  for (const std::string& path : {kCombined, kIr, kRed}) vtx_test::RemovePath(path);
}

TEST(LedRegisters, MissingFileIsLoggedAndReported) {
  RemoveRegisters();
  ir_led = 1;
  r_led = 2;
  LogCapture cap;
  // The separate write logs only the failure, while the combined write logs its currents before it
  // tries to open the file. Both return -1 and leave the currents unchanged.
  EXPECT_EQ(write_led_ir_register(), -1);
  EXPECT_EQ(write_led_register(), -1);
  EXPECT_EQ(cap.Lines(),
            (std::vector<LogLine>{Error("File Open Failed : " + kIr),
                                  Info("AGC write_led_register ir 1, r 2"),
                                  Error("File Open Failed : " + kCombined)}));
  EXPECT_EQ(ir_led, 1);
}

// The combined text is what the register file holds, and previous_type is the part type in force
// before the reset, which matters when the pattern is not recognised.
struct PartCase {
  std::string combined;
  int previous_type;
  int type;
  int ir, red;  // settings after the reset
};

class PartTypeDetection : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartTypeDetection, FromTheCombinedRegister) {
  const PartCase& c = GetParam();
  // Both separate registers hold values in every case, so an older part that read them by mistake
  // would show 200 or 150.
  ASSERT_TRUE(vtx_test::WriteFile(kCombined, c.combined));
  ASSERT_TRUE(vtx_test::WriteFile(kIr, "200\n"));
  ASSERT_TRUE(vtx_test::WriteFile(kRed, "150\n"));
  hrs4400_part_type = c.previous_type;
  led_reset_read();
  EXPECT_EQ(hrs4400_part_type, c.type);
  EXPECT_EQ(ir_led, c.ir);
  EXPECT_EQ(r_led, c.red);
  // The reset also records the currents it found as the originals, which led_agc_step consults
  // later.
  EXPECT_EQ(ir_led_orig, c.ir);
  EXPECT_EQ(r_led_orig, c.red);
  // The limits must follow the detected type. Full scale is 2^18 - 1 for type 4 and 2^16 - 1 for
  // the others.
  EXPECT_EQ(MAXCOUNT, c.type == 4 ? 262143 : 65535);
}

// The combined value splits into IR in the low four bits and red in the high four: 32 = 0x20 gives
// 0 and 2, 15 = 0x0F gives 15 and 0, 85 = 0x55 gives 5 and 5. A value of 0 selects type 4, whose
// currents then come from the separate files.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PartTypeDetection,
    ::testing::Values(PartCase{"32", 0, 0, 0, 2},      // unknown pair keeps type 0
                      PartCase{"32", 3, 3, 0, 2},      // ... or whatever it was
                      PartCase{"15", 0, 3, 15, 0}, PartCase{"255", 0, 1, 15, 15},
                      PartCase{"85", 4, 0, 5, 5},
                      PartCase{"0", 0, 4, 200, 150}));  // newer part: separate registers

struct LimitCase {
  int type;
  int maxcount, high, low;
  int max_ir, max_r, min_ir, min_r, eol_ir, eol_r;
};

class PartLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PartLimits, FollowThePartType) {
  const LimitCase& c = GetParam();
  UsePart(c.type);
  EXPECT_EQ(MAXCOUNT, c.maxcount);
  EXPECT_EQ(HIGH_DC_WATERMARK, c.high);
  EXPECT_EQ(LOW_DC_WATERMARK, c.low);
  // Comparing all six limits as one vector prints the whole set on a mismatch.
  EXPECT_EQ((std::vector<int>{MAX_LED_IR, MAX_LED_R, MIN_LED_IR, MIN_LED_R, EOL_IR_CURRENT,
                              EOL_R_CURRENT}),
            (std::vector<int>{c.max_ir, c.max_r, c.min_ir, c.min_r, c.eol_ir, c.eol_r}));
}

// Types 0 and 3 share one set of limits. For type 4 the high watermark scales with full scale, 4 *
// 63488 = 253952, but the low one does not: 4 * 40960 would be 163840, not 200000.
INSTANTIATE_TEST_SUITE_P(
    Types, PartLimits,
    ::testing::Values(LimitCase{0, 65535, 63488, 40960, 15, 8, 5, 3, 7, 7},
                      LimitCase{3, 65535, 63488, 40960, 15, 8, 5, 3, 7, 7},
                      LimitCase{4, 262143, 253952, 200000, 255, 255, 96, 96, 80, 80}));

TEST(PartTypeDetection, MissingCombinedRegisterKeepsTheSettings) {
  RemoveRegisters();
  hrs4400_part_type = 1;
  ir_led = 9;
  r_led = 4;
  LogCapture cap;
  led_reset_read();
  EXPECT_EQ(hrs4400_part_type, 1);
  // The original currents are still recorded when the register cannot be opened, taken from the
  // settings already in force.
  EXPECT_EQ(ir_led_orig, 9);
  EXPECT_EQ(r_led_orig, 4);
  EXPECT_EQ(cap.Lines(), (std::vector<LogLine>{Error("File Open Failed : " + kCombined)}));
}

TEST(PartTypeDetection, NewerPartWithoutItsIrRegisterKeepsBothCurrents) {
  RemoveRegisters();
  ASSERT_TRUE(vtx_test::WriteFile(kCombined, "0"));
  ASSERT_TRUE(vtx_test::WriteFile(kRed, "150"));
  LogCapture cap;
  led_reset_read();
  EXPECT_EQ(hrs4400_part_type, 4);
  EXPECT_EQ(ir_led, 0);
  // The red file holds 150, yet red stays 0: once the IR register cannot be read, the red one is
  // not applied either. The type has already changed to 4 by then.
  EXPECT_EQ(r_led, 0);
  EXPECT_EQ(cap.Lines(), (std::vector<LogLine>{Error("File Open Failed : " + kIr)}));
  // An empty IR register reads as nothing: neither current changes.
  ASSERT_TRUE(vtx_test::WriteFile(kIr, ""));
  led_reset_read();
  EXPECT_EQ(ir_led, 0);
  EXPECT_EQ(r_led, 0);
}

TEST(PartTypeDetection, EmptyCombinedRegisterKeepsTheSettings) {
  ASSERT_TRUE(vtx_test::WriteFile(kCombined, ""));
  hrs4400_part_type = 3;
  ir_led = 15;
  r_led = 0;
  led_reset_read();
  EXPECT_EQ(hrs4400_part_type, 3);
  EXPECT_EQ(ir_led, 15);
}

// Sets the request pending in the channel's gain control. The flags handed to led_agc_step are
// separate, and a test must supply both.
void Request(int channel, int request) { agc_get_instance(channel)->request = request; }

TEST(LedStepping, OlderPartAtItsLimitChangesNothingButAcknowledges) {
  MakeRegisters();
  UsePart(0);
  not_detected = 0;
  ir_led = 15;
  r_led = 8;
  Request(CHANNEL_IR, 2);
  Request(CHANNEL_R, 1);
  int flag_r = 1, flag_ir = 2;
  LogCapture cap;
  // Both currents sit at the type 0 limits of 15 and 8. The flags are still cleared and each
  // request still moves one step towards zero, 2 to 1 and 1 to 0, so a request that cannot be met
  // does not stay pending forever.
  led_agc_step(&flag_r, &flag_ir);
  EXPECT_EQ(ir_led, 15);
  EXPECT_EQ(r_led, 8);
  EXPECT_EQ(flag_r, 0);
  EXPECT_EQ(flag_ir, 0);
  EXPECT_EQ(agc_get_instance(CHANNEL_IR)->request, 1);
  EXPECT_EQ(agc_get_instance(CHANNEL_R)->request, 0);
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), "");
}

TEST(LedStepping, OlderPartStepsDownToZeroInTheCombinedRegister) {
  MakeRegisters();
  UsePart(0);
  not_detected = 0;
  // A nonzero original red current, together with a detected finger, keeps the rule that holds red
  // off out of this test.
  r_led_orig = 5;
  ir_led = 1;
  r_led = 0;
  Request(CHANNEL_IR, -1);
  Request(CHANNEL_R, -1);
  int flag_r = -1, flag_ir = -1;
  led_agc_step(&flag_r, &flag_ir);
  EXPECT_EQ(ir_led, 0);
  EXPECT_EQ(r_led, 0);
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(0));
  // Unflagged colours are left alone even with a pending request.
  Request(CHANNEL_IR, 1);
  // The first call cleared both flags, so this one sees zeros. The flag, not the request, decides
  // whether a colour is stepped.
  led_agc_step(&flag_r, &flag_ir);
  EXPECT_EQ(ir_led, 0);
  EXPECT_EQ(agc_get_instance(CHANNEL_IR)->request, 1);
}

TEST(LedStepping, NewerPartLogsAndWritesEachChangedColour) {
  MakeRegisters();
  UsePart(4);
  not_detected = 0;
  r_led_orig = 200;
  ir_led = 100;
  r_led = 254;
  Request(CHANNEL_IR, -2);
  Request(CHANNEL_R, 3);
  int flag_r = 3, flag_ir = -2;
  LogCapture cap;
  // A step is one count whatever the size of the request: 3 raises red from 254 to 255 and -2
  // lowers IR from 100 to 99. Red is logged before IR, and the log shows the flag's value from
  // before it was cleared.
  led_agc_step(&flag_r, &flag_ir);
  EXPECT_EQ(r_led, 255);
  EXPECT_EQ(ir_led, 99);
  EXPECT_EQ(cap.Lines(), (std::vector<LogLine>{Info("AGC PowerFlagR : 255 3"),
                                               Info("AGC PowerFlagIR : 99 -2")}));
  EXPECT_EQ(vtx_test::ReadFileOr(kRed), Register(255));
  EXPECT_EQ(vtx_test::ReadFileOr(kIr), Register(99));
}

TEST(LedStepping, RedOffAtResetStaysOffWithoutAFinger) {
  MakeRegisters();
  UsePart(4);
  not_detected = 1;
  r_led_orig = 0;
  r_led = 4;
  Request(CHANNEL_R, 1);
  int flag_r = 1, flag_ir = 0;
  LogCapture cap;
  led_agc_step(&flag_r, &flag_ir);
  // Red is forced to 0 instead of stepping from 4 to 5. The request is consumed, but this path
  // neither logs nor writes the register.
  EXPECT_EQ(r_led, 0);
  EXPECT_EQ(agc_get_instance(CHANNEL_R)->request, 0);
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_EQ(vtx_test::ReadFileOr(kRed), "");
}

TEST(LedCurrents, WrittenTheWayThePartNeedsThem) {
  MakeRegisters();
  UsePart(4);
  ir_led = 80;
  r_led = 81;
  write_led_currents();
  EXPECT_EQ(vtx_test::ReadFileOr(kIr), Register(80));
  EXPECT_EQ(vtx_test::ReadFileOr(kRed), Register(81));
  // The combined file is still empty here, so type 4 used only the separate ones. After the switch
  // to type 0, 7 and 7 pack into 0x77.
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), "");
  UsePart(0);
  ir_led = 7;
  r_led = 7;
  write_led_currents();
  EXPECT_EQ(vtx_test::ReadFileOr(kCombined), Register(0x77));
}

// Runs the 40-sample calibration with IR count c32 at current 32 and c96 at
// current 96 (saturated before); returns the IR log lines.
std::vector<std::string> Calibrate(int c32, int c96, std::vector<int>* written) {
  MakeRegisters();
  UsePart(4);
  // The counters are cleared before the IR current is put at its limit, since a saturated count at
  // that limit is what starts the calibration.
  led_calibration_reset();
  ir_led = MAX_LED_IR;
  r_led = 100;  // red below its limit: no red calibration
  LogCapture cap;
  int running = 0;
  for (int sample = 0; sample < 40; ++sample) {
    // The simulated count depends on the current the calibration chose on an earlier sample, which
    // closes the loop. Any current other than 255 and 32 yields c96, including the final one.
    const int c = ir_led == 255 ? MAXCOUNT : ir_led == 32 ? c32 : c96;
    running = led_saturation_calibration(c, 1000);
    // The file is emptied after each write, so non-empty text means a write during this very
    // sample. That also catches the same current written twice.
    if (!vtx_test::ReadFileOr(kIr).empty()) {
      EXPECT_EQ(vtx_test::ReadFileOr(kIr), Register(ir_led));
      written->push_back(ir_led);
      EXPECT_TRUE(vtx_test::WriteFile(kIr, ""));
    }
    // The call reports 1 for 39 samples and 0 on the fortieth, when the calibration is over.
    EXPECT_EQ(running, sample < 39 ? 1 : 0) << sample;
  }
  EXPECT_EQ(isCalibratingIR, 0);
  EXPECT_EQ(isCalibratingR, 0);
  return cap.Texts("PelionBio");
}

// Builds the 39 log lines for counters 39 down to 1; the fortieth call logs nothing. The current
// changes at 31, 23 and 15, eight samples apart, and a switching sample still shows the count
// measured at the old current.
std::vector<std::string> ExpectedLog(int c32, int c96, int led_x) {
  std::vector<std::string> lines;
  auto line = [&](int s, int c, int x) {
    lines.push_back("CalibratingIR : " + std::to_string(s) + ", ir : " + std::to_string(c) +
                    ", led_x : " + std::to_string(x));
  };
  for (int s = 39; s >= 32; --s) line(s, 262143, 0);
  line(31, 262143, 0);  // the sample that switches to 32 still saw saturation
  for (int s = 30; s >= 24; --s) line(s, c32, 0);
  line(23, c32, 0);  // y0 taken at current 32
  for (int s = 22; s >= 16; --s) line(s, c96, 0);
  line(15, c96, led_x);
  for (int s = 14; s >= 1; --s) line(s, c96, 0);  // the count at the final current
  return lines;
}

TEST(SaturationCalibration, FortySamplesAimAt88PercentOfFullScale) {
  std::vector<int> written;
  const std::vector<std::string> log = Calibrate(60000, 140000, &written);
  // led_x = 262143 * 64 / 80000 = 209; 209 * 0.88 = 183.9 -> 183 & 0xF8 = 176.
  EXPECT_EQ(written, (std::vector<int>{32, 96, 176}));
  EXPECT_EQ(ir_led, 176);
  EXPECT_EQ(log, ExpectedLog(60000, 140000, 209));
}

TEST(SaturationCalibration, CountThatDoesNotGrowUsesTheUpperLimit) {
  std::vector<int> written;
  const std::vector<std::string> log = Calibrate(100000, 100000, &written);
  // Equal counts at 32 and 96 give a slope of zero, which cannot be extrapolated, so led_x falls
  // back to 255.
  EXPECT_EQ(written, (std::vector<int>{32, 96, 224}));  // 255 * 0.88 = 224.4 -> 224
  EXPECT_EQ(log, ExpectedLog(100000, 100000, 255));
}

TEST(SaturationCalibration, LowResultIsRaisedToTheLowerLimit) {
  std::vector<int> written;
  Calibrate(10000, 200000, &written);  // led_x = 88 -> 77 & 0xF8 = 72 < 96
  // The second 96 is a separate write of the final current, which happens to equal the second
  // measuring current.
  EXPECT_EQ(written, (std::vector<int>{32, 96, 96}));
}

TEST(SaturationCalibration, StartsOnlyWhenSaturatedAtTheLimit) {
  UsePart(4);
  led_calibration_reset();
  ir_led = 254;
  r_led = 255;
  LogCapture cap;
  // The threshold lies between 262000 and 262001. IR reads full scale in both calls but stays idle
  // because its current is 254, one below the limit.
  EXPECT_EQ(led_saturation_calibration(262143, 262143 - 143), 0);
  EXPECT_EQ(led_saturation_calibration(262143, 262143 - 142), 1);
  EXPECT_EQ(isCalibratingIR, 0);
  EXPECT_EQ(isCalibratingR, 39);
  EXPECT_EQ(cap.Texts("PelionBio"),
            (std::vector<std::string>{"CalibratingR : 39, r : 262001, led_x : 0"}));
}

}  // namespace
