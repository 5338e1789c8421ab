#ifndef HRSPO2_EOL_MODE_H
#define HRSPO2_EOL_MODE_H

// End-of-line test mode: a factory fixture selects phases through the
// driver's hr_range file; the library collects signal and noise statistics,
// checks the call rate and writes the results for the fixture to judge.

#define HRM_EOL_TEST_PATH "/sys/class/sensors/hrm_sensor/eol_test"
#define HRM_HR_RANGE_PATH "/sys/class/sensors/hrm_sensor/hr_range"
#define HRM_EOL_RESULT_PATH "/sys/class/sensors/hrm_sensor/eol_test_result"
#define HRM_DC_PATH "/data/hrm_dc"
#define HRM_EOL_RAW_PATH "/data/hrs4400_log_test.csv"

constexpr int kEolSignalSamples = 200;
constexpr int kEolNoiseSettle = 128;
constexpr int kEolNoiseSamples = 256;

// The eol_test file: 1 asks for the test, 0 ends it; 0 when missing or empty.
int mode_check();

// Saves the LED settings, switches to the test currents and clears the
// test state (init_test_var of the host interface).
void eol_test_enter();

// One call of hrspo2_alg while in test mode, with the conditioned counts.
void eol_test_step(int ir, int red);

// The result line of the last completed test (empty before one).
const char* eol_test_result();

// Seconds between two readings of the int process clock (microseconds).
float eol_seconds_between(int earlier, int later);

#endif
