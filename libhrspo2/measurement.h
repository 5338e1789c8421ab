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

// Measurement state of the entry point.
extern int clk;
extern int is_reset;
extern int curr_mode;
extern int not_detected;
extern int detected_cnt;
extern int next_update;
extern int next_spo2_update;
extern int next_retry_hrm_count;
extern int prev_clk;
// The newest report, as the host and the log see it.
extern int g_ready;
extern float g_hr;
extern float g_spo2;
extern float g_sq;
extern int g_interval_cnt;

#endif
