#ifndef HRSPO2_MEASUREMENT_H
#define HRSPO2_MEASUREMENT_H

// The measurement state machine behind the host entry points: settling,
// calibration, finger detection, pipeline restarts, report pacing and the
// switch into the end-of-line test.

// Results of one call, all written on every call.
struct measurement_output {
  float hr;
  float spo2;
  float sq;
  int interval;
  int ready;
};

// Samples of settling after a reset, and samples with a finger before the
// first heart-rate report.
constexpr int kSettlingCalls = 10;
constexpr int kReportDetectedCnt = 300;

void measurement_reset(int log_enable);
void measurement_sample(int ir, int red, int ble_hr, float ax, float ay, float az,
                        measurement_output* out);
void measurement_close();

// Input conditioning: the older part's 16-bit counts, the newer part's
// 18-bit range.
int measurement_condition(int count);

#endif
