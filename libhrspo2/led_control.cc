// Owns the LED currents in memory and writes them to the driver. led_reset_read loads them,
// derives the part type from their pattern and installs the limits the other functions rely on.
// During a measurement led_agc_step moves a current by single units, while
// led_saturation_calibration runs a countdown per colour that measures the count at two currents
// and computes a new one. The older part has one packed register, so both colours are written
// together there.
#define LOG_TAG "PelionBio"

#include "led_control.h"

#include <log/log.h>

#include "channel.h"
#include "hrm_settings.h"
#include "hrm_sysfs.h"
#include "measurement.h"

uint8_t ir_led = 0;
uint8_t r_led = 0;
uint8_t ir_led_orig = 0;
uint8_t r_led_orig = 0;

int isCalibratingIR = 0;
int isCalibratingR = 0;

int write_led_register() {
  ALOGI("AGC write_led_register ir %d, r %d", ir_led, r_led);
  // IR takes the low four bits and red the next four: 15 and 8 give 0x8F.
  const int value = ir_led | (r_led << 4);
  if (hrm_sysfs_write_int(HRM_LED_CURRENT_PATH, value) != 0) return -1;
  ALOGI("AGC Control : 0x%02x", value);
  return 0;
}

int write_led_ir_register() { return hrm_sysfs_write_int(HRM_LED_CURRENT2_PATH, ir_led); }

int write_led_r_register() { return hrm_sysfs_write_int(HRM_LED_CURRENT1_PATH, r_led); }

void write_led_currents() {
  if (hrm_is_newer_part()) {
    write_led_ir_register();
    write_led_r_register();
  } else {
    write_led_register();
  }
}

namespace {

// Known patterns of the combined register at reset; any other pair keeps
// the part type of the previous reset.
struct part_pattern {
  uint8_t ir;
  uint8_t red;
  int part_type;
};
// As register values, 0x0F means type 3, 0xFF type 1, 0x55 type 0 and 0x00 type 4.
constexpr part_pattern kPartPatterns[] = {{15, 0, 3}, {15, 15, 1}, {5, 5, 0}, {0, 0, 4}};

void detect_part_type() {
  for (const part_pattern& p : kPartPatterns) {
    if (ir_led == p.ir && r_led == p.red) {
      hrs4400_part_type = p.part_type;
      return;
    }
  }
}

// The newer part keeps one 8-bit register per colour.
void read_separate_registers() {
  int value = 0;
  if (hrm_sysfs_read_int(HRM_LED_CURRENT2_PATH, &value) != HRM_SYSFS_VALUE) return;
  ir_led = static_cast<uint8_t>(value);
  if (hrm_sysfs_read_int(HRM_LED_CURRENT1_PATH, &value) == HRM_SYSFS_VALUE)
    r_led = static_cast<uint8_t>(value);
}

}  // namespace

void led_reset_read() {
  int value = 0;
  if (hrm_sysfs_read_int(HRM_LED_CURRENT_PATH, &value) == HRM_SYSFS_VALUE) {
    ir_led = static_cast<uint8_t>(value & 0xF);
    r_led = static_cast<uint8_t>((value >> 4) & 0xF);
  }
  ir_led_orig = ir_led;
  r_led_orig = r_led;
  detect_part_type();
  // On the newer part the packed nibbles served only for detection, so the originals are taken
  // again from the real registers.
  if (hrm_is_newer_part()) {
    read_separate_registers();
    ir_led_orig = ir_led;
    r_led_orig = r_led;
  }
  // Comes last because the limits follow from the part type just decided.
  hrm_set_part_limits();
}

namespace {

// One colour's LED step; true when its current changed.
bool step_led(uint8_t* current, uint8_t upper, int request) {
  if (request > 0 && *current < upper) {
    ++*current;
    return true;
  }
  if (request < 0 && *current > 0) {
    --*current;
    return true;
  }
  return false;
}

}  // namespace

void led_agc_step(int* agc_flag_r, int* agc_flag_ir) {
  bool red_changed = false, ir_changed = false;
  int red_change = 0, ir_change = 0;
  if (*agc_flag_r != 0) {
    agc_state* s = agc_get_instance(CHANNEL_R);
    red_change = s->request;
    red_changed = step_led(&r_led, MAX_LED_R, red_change);
    agc_ack(s);
    *agc_flag_r = 0;
    // A red LED that was off at reset stays off until a finger is on it.
    if (r_led_orig == 0 && not_detected) {
      // Undoes a step just made and suppresses its write.
      r_led = 0;
      red_changed = false;
    }
  }
  if (*agc_flag_ir != 0) {
    agc_state* s = agc_get_instance(CHANNEL_IR);
    ir_change = s->request;
    ir_changed = step_led(&ir_led, MAX_LED_IR, ir_change);
    agc_ack(s);
    *agc_flag_ir = 0;
  }
  if (!hrm_is_newer_part()) {
    if (red_changed || ir_changed) write_led_register();
    return;
  }
  if (red_changed) {
    ALOGI("AGC PowerFlagR : %d %d", r_led, red_change);
    write_led_r_register();
  }
  if (ir_changed) {
    ALOGI("AGC PowerFlagIR : %d %d", ir_led, ir_change);
    write_led_ir_register();
  }
}

namespace {

// What the calibration of one colour works on.
struct calibration_colour {
  const char* format;  // log line while the countdown runs
  uint8_t* current;
  uint8_t upper;
  uint8_t lower;
  int* countdown;
  int* y0;
  int* y1;
  int (*write_register)();
};

// Counts remembered at current 32 and at current 96.
int ir_y0, ir_y1, r_y0, r_y1;

// The countdown starts at 39 and spaces the actions eight samples apart: current 32 is set at 32,
// its count is taken and 96 set at 24, and the second count is taken at 16. The rest runs down to
// 0, when a new calibration may start.
constexpr int kCalibrationStart = 39;
constexpr int kSaturationMargin = 142;

// Extends the line through the two measured counts to find led_x, the current that would fill the
// scale; 64 is the step from 32 to 96. With MAXCOUNT 262143 and counts 40000 and 120000, led_x is
// 209, 88 % of it is 183, and the mask leaves 176.
uint8_t calibrated_current(const calibration_colour& col, int* led_x) {
  *led_x = *col.y1 > *col.y0 ? (MAXCOUNT * 64) / (*col.y1 - *col.y0) : col.upper;
  // Aim at 88 % of full scale, on a multiple of 8.
  uint8_t current = static_cast<uint8_t>(static_cast<int>(*led_x * 0.88) & 0xF8);
  return current < col.lower ? col.lower : current;
}

void calibration_step(const calibration_colour& col, int c) {
  int& s = *col.countdown;
  int led_x = 0;
  // Starts only from idle, at the highest current and within 142 counts of full scale, 262001 or
  // more on the newer part.
  if (*col.current == col.upper && c >= MAXCOUNT - kSaturationMargin && s == 0) {
    s = kCalibrationStart;
  } else if (s == 32) {
    *col.current = 32;
    col.write_register();
    s = 31;
  } else if (s > 24 && s <= kCalibrationStart) {
    --s;
  } else if (s == 24) {
    *col.current = 96;
    *col.y0 = c;
    col.write_register();
    s = 23;
  } else if (s > 16 && s < 24) {
    --s;
  } else if (s == 16) {
    *col.y1 = c;
    *col.current = calibrated_current(col, &led_x);
    col.write_register();
    s = 15;
  } else if (s > 0 && s < 16) {
    --s;
  }
  // Each format must take three integers in this order; led_x is 0 except on the step that
  // computes it.
  if (s > 0) ALOGI(col.format, s, c, led_x);
}

}  // namespace

int led_saturation_calibration(int ir, int red) {
  // Built on each call so that the bounds follow the limits installed at the last reset.
  const calibration_colour ir_col = {"CalibratingIR : %d, ir : %d, led_x : %d",
                                     &ir_led, MAX_LED_IR, MIN_LED_IR, &isCalibratingIR,
                                     &ir_y0, &ir_y1, write_led_ir_register};
  const calibration_colour r_col = {"CalibratingR : %d, r : %d, led_x : %d",
                                    &r_led, MAX_LED_R, MIN_LED_R, &isCalibratingR,
                                    &r_y0, &r_y1, write_led_r_register};
  calibration_step(ir_col, ir);
  calibration_step(r_col, red);
  return isCalibratingIR > 0 || isCalibratingR > 0;
}

void led_calibration_reset() {
  isCalibratingIR = 0;
  isCalibratingR = 0;
}
