// Drives a measurement from reset to close, one call per sample. A sample is conditioned, may be
// consumed by the end-of-line test, settling or calibration, and otherwise runs through the
// pipeline, the report pacing, finger detection and LED control before results are copied out and
// logged. The steps communicate through the globals below, so their order matters. clk counts
// processed samples and times the reports; measurement_reset must come first, since it sets up the
// LED state and part limits.
#define LOG_TAG "PelionBio"

#include "measurement.h"

#include <math.h>
#include <string.h>

#include <log/log.h>

#include "channel.h"
#include "eol_mode.h"
#include "hrm_settings.h"
#include "hrm_sysfs.h"
#include "led_control.h"
#include "measurement_log.h"
#include "pulseox23.h"
#include "sp02_buffer.h"
#include "toplevel.h"

int clk = 0;
int is_reset = 1;
int curr_mode = 0;
int not_detected = 1;
int detected_cnt = 0;
int next_update = 0;
int next_spo2_update = 0;
int next_retry_hrm_count = 0;
int prev_clk = 0;
int g_ready = 0;
float g_hr = 0;
float g_spo2 = 0;
float g_sq = 0;
int g_interval_cnt = 0;

namespace {

#define HRM_LIB_VER_PATH HRM_SYSFS_DIR "lib_ver"

constexpr int kModeCheckPeriod = 30;
constexpr int kDiagPeriod = 50;
constexpr int kSpo2Delay = 200;
constexpr int kFirstReportDelay = 10;
constexpr int kPipelineRestarts = 9;  // restarts while detected_cnt <= 9
constexpr int kRetrySlots = 5;
constexpr double kBpmLow = 50, kBpmHigh = 160;
constexpr int kNewerPartMaxCount = 262143;

void write_lib_ver() {
  char buf[128];
  memset(buf, 0, sizeof(buf));
  snprintf(buf, sizeof(buf), "%s\n", HRM_LIB_VERSION);
  hrm_sysfs_write_bytes(HRM_LIB_VER_PATH, buf, sizeof(buf));
}

// Newer part only: one saturation-calibration step while a finger is on
// the sensor; true while either countdown still runs.
bool calibrating(int ir, int red) {
  // Without a finger no calibration step runs, so a countdown in progress stands still.
  if (!hrm_is_newer_part() || not_detected != 0) return false;
  led_saturation_calibration(ir, red);
  return isCalibratingIR > 0 || isCalibratingR > 0;
}

// detected_cnt stays 0 while no finger is present, so the pipeline is reinitialised on every
// processed sample until ten have been counted with a finger on.
bool needs_restart() {
  return (clk == 0 && !pulseox23_get_instance()->tracking) || isCalibratingIR > 0 ||
         isCalibratingR > 0 || detected_cnt <= kPipelineRestarts;
}

// A status code, or a heart-rate report once per beat.
void report(const toplevel_state* t) {
  // A status code takes the place of the heart rate and bypasses the beat pacing.
  if (g_status != 0) {
    g_ready = 1;
    g_hr = static_cast<float>(g_status);
    return;
  }
  if (!(t->hr_omega > 0 && detected_cnt > kReportDetectedCnt)) return;
  if (next_update == 0) {
    next_update = clk + kFirstReportDelay;
    double r = omega_to_bpm(t->hr_omega_avg);
    // An implausible first average, outside 50 to 160 BPM, costs five report slots before a rate
    // is given.
    if (r > kBpmHigh || r < kBpmLow) next_retry_hrm_count = kRetrySlots;
  }
  if (clk < next_update) return;
  // One beat period in samples: an omega of 0.0628 puts the next report 100 samples ahead.
  next_update = clk + static_cast<int>(lround(kHrmTwoPi / t->hr_omega));
  if (next_retry_hrm_count > 0) {
    ALOGI("next_retry_hrm_count : %d", next_retry_hrm_count);
    --next_retry_hrm_count;
    // Counting down from 5, the first three slots restart the average, the fourth lets it build
    // up, and the fifth reaches 0 and reports.
    if (next_retry_hrm_count > 1) average_init(hr_get_average());
  }
  if (next_retry_hrm_count != 0) return;
  // SpO2 stays 0 until 200 samples have passed since the pipeline last had none.
  g_spo2 = clk >= next_spo2_update ? t->r_ratio_avg : 0;
  g_ready = 1;
  g_hr = static_cast<float>(omega_to_bpm(t->hr_omega_avg));
  g_interval_cnt = clk - prev_clk;
  prev_clk = clk;
}

// Finger put on or taken off, from the raw infrared level.
void detect_finger(int ir) {
  float level = static_cast<float>(ir) / static_cast<float>(MAXCOUNT);
  float dc_min = toplevel_get_params()->dc_min;
  if (not_detected == 1 && level > dc_min) {
    ALOGI("Detected");
    // A zero detected_cnt also makes the following samples restart the pipeline, so nothing from
    // before the finger is kept.
    not_detected = next_update = detected_cnt = prev_clk = g_motion_count = 0;
    prev_finger_detected = next_retry_hrm_count = 0;
    g_ready = 1;
    g_hr = -1;
    ir_led = MAX_LED_IR;
    r_led = MAX_LED_R;
    write_led_currents();
  } else if (not_detected == 0 && level < dc_min) {
    ALOGI("Not Detected");
    not_detected = 1;
    detected_cnt = 0;
    g_ready = 1;
    g_hr = -3;
    // Only red goes dark; the infrared current is kept because its level is what detects the next
    // finger.
    r_led = 0;
    if (hrm_is_newer_part()) {
      write_led_r_register();
    } else {
      write_led_register();
    }
  }
}

void clear_outputs(measurement_output* out) { memset(out, 0, sizeof(*out)); }

void copy_outputs(measurement_output* out) {
  out->hr = g_hr;
  out->spo2 = g_spo2;
  out->sq = g_sq;
  out->interval = g_interval_cnt;
  out->ready = g_ready;
}

}  // namespace

int measurement_condition(int count) {
  // The older part wraps to 16 bits and the newer one clamps: -1 becomes 65535 on the first and 0
  // on the second.
  if (!hrm_is_newer_part()) return count & 0xFFFF;
  if (count < 0) return 0;
  return count > kNewerPartMaxCount ? kNewerPartMaxCount : count;
}

void measurement_reset(int log_enable) {
  clk = 0;
  pulseox23_get_instance()->tracking = 0;
  next_update = next_spo2_update = next_retry_hrm_count = 0;
  is_reset = 1;
  not_detected = 1;
  prev_strong_pressure_flag = prev_desk_flag = prev_finger_detected = prev_clk = 0;
  g_motion_count = 0;
  strong_pressure_flag = 0;
  isCalibratingIR = isCalibratingR = 0;
  curr_mode = 0;
  // Must precede opening the log, whose file name depends on the part type found here.
  led_reset_read();
  if (log_enable != 0) measurement_log_open();
  measurement_log_header();
  write_lib_ver();
  ALOGI("Reset Done PART TYPE : %d, AGC LED ir : %d, red : %d, LOGENALBE : %d",
           hrs4400_part_type, ir_led, r_led, log_enable);
}

namespace {

// Ten calls without output after a reset let the sensor settle;
// true while they run.
bool settling(int ir) {
  if (is_reset && clk < kSettlingCalls) {
    ALOGI("Remove initial drift%d : %d", clk, ir);
    if (hrm_is_newer_part() && clk == 0) {
      ir_led = MAX_LED_IR;
      write_led_ir_register();
    }
    ++clk;
    return true;
  }
  // The first call after settling sets clk back to 0, so processed samples are numbered from 0.
  if (is_reset) {
    is_reset = 0;
    clk = 0;
  }
  return false;
}

// The pipeline on this sample and the per-call figures.
void process(int ir, int red, float ax, float ay, float az) {
  toplevel_input in = {static_cast<float>(ir), static_cast<float>(red), 0, 0, ax, ay, az};
  if (needs_restart()) {
    ALOGI("toplevel_init called");
    toplevel_init(&in);
  }
  // The previous report is cleared before the pipeline runs, so a sample without a new beat
  // returns ready 0.
  g_ready = 0;
  g_hr = g_spo2 = g_sq = 0;
  g_interval_cnt = g_status = 0;
  toplevel(&in);
  const channel_state* ch_ir = channel_get_instance(CHANNEL_IR);
  // Pulse amplitude as a percentage of the steady level, with a zero level giving 0 instead of a
  // division by zero.
  g_sq = ch_ir->dc_level != 0 ? ch_ir->ac_amplitude / ch_ir->dc_level * 100 : 0;
  if (toplevel_get_instance()->spo2 == 0) next_spo2_update = clk + kSpo2Delay;
  if (not_detected == 0) ++detected_cnt;
}

}  // namespace

void measurement_sample(int ir, int red, int ble_hr, float ax, float ay, float az,
                        measurement_output* out) {
  ir = measurement_condition(ir);
  red = measurement_condition(red);
  clear_outputs(out);
  if (curr_mode == 1) {
    eol_test_step(ir, red);
    return;
  }
  // Checked at clk 29, 59 and so on. Once the mode is 1, later samples go straight to the test
  // until measurement_reset clears it.
  if (clk % kModeCheckPeriod == kModeCheckPeriod - 1 && mode_check() == 1) {
    curr_mode = 1;
    eol_test_enter();
    return;
  }
  // A calibrating sample returns without advancing clk, so it does not count towards beat
  // intervals.
  if (settling(ir) || calibrating(ir, red)) return;

  process(ir, red, ax, ay, az);
  toplevel_state* t = toplevel_get_instance();
  report(t);
  // Runs after report so that a finger change overrides a heart rate from the same sample.
  detect_finger(ir);
  led_agc_step(&t->agc_flag_r, &t->agc_flag_ir);
  copy_outputs(out);

  measurement_record rec = {ir, red, ax, ay, az, ble_hr};
  if (clk % kDiagPeriod == 0) measurement_log_diagnostic(&rec);
  measurement_log_append(&rec);
  ++clk;
}

void measurement_close() {
  ALOGI("Close State");
  ir_led = ir_led_orig;
  r_led = r_led_orig;
  // The newer part is left with infrared at its maximum and red off, not with the currents found
  // at reset.
  if (hrm_is_newer_part()) {
    ir_led = MAX_LED_IR;
    r_led = 0;
  }
  write_led_currents();
  measurement_log_close();
}
