#ifndef HRSPO2_TESTS_TOP_HOST_H
#define HRSPO2_TESTS_TOP_HOST_H

// The sensor service and its driver as the tests of the pipeline, the entry
// points and the end-of-line test see them: the driver's files in the
// sandbox, one hrspo2_alg call per sample, and synthetic pulse signals.

#include <math.h>

#include <string>

#include "hrspo2_api.h"

namespace top_test {

const std::string kDriverDir = "/sys/class/sensors/hrm_sensor/";
const std::string kCombined = kDriverDir + "led_current";
const std::string kIrReg = kDriverDir + "led_current2";
const std::string kRedReg = kDriverDir + "led_current1";
const std::string kLibVer = kDriverDir + "lib_ver";
const std::string kEolTest = kDriverDir + "eol_test";
const std::string kHrRange = kDriverDir + "hr_range";
const std::string kEolResult = kDriverDir + "eol_test_result";

constexpr int kOlderFull = 65535;
constexpr int kNewerFull = 262143;

// The text a driver register holds after the library wrote value.
std::string Register(int value);

// The driver's files for the older part (combined register 0x55) or the
// newer part (combined 0, IR 255, red 255); eol_test "0".
void MakeDriver(bool newer_part);

struct Output {
  float hr = 0, spo2 = 0, sq = 0;
  int interval = 0, ready = 0;
};

Output Call(int ir, int red, float ax = 0, float ay = 0, float az = 9.8f, int ble_hr = 0);

// reset_state and the ten settling calls.
void ResetAndSettle(int log_enable, int ir, int red);

// A pulse with a second harmonic, continuous in phase when the rate changes.
struct Pulse {
  double phase = 0;
  // Counts around dc with relative amplitude `perfusion` at `bpm`.
  double Next(double bpm, double dc, double perfusion);
};

// Two channels with a fixed ratio of ratios R = (ACr/DCr) / (ACir/DCir).
struct PulsePair {
  double phase = 0;
  void Next(double bpm, double dc_ir, double dc_red, double perfusion_ir, double r, int* ir,
            int* red);
};

// The newest CSV log under /data/HRM, or "" when there is none.
std::string NewestLogPath();

}  // namespace top_test

#endif
