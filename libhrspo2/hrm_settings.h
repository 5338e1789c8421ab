#ifndef HRSPO2_HRM_SETTINGS_H
#define HRSPO2_HRM_SETTINGS_H

// Library-wide state shared by every stage: the sensor part type and the
// limits that follow from it, the LED currents, the calibration countdowns
// and the measurement state of the entry point. One instance per process;
// the host serialises all calls, so nothing here is synchronised.

#include <stdint.h>
#include <stdio.h>

// Rates in radians per sample at 100 samples per second.
constexpr double kHrmTwoPi = 6.283185307179586;
constexpr double kHrmOmegaMin = 0.031415926535897934;  // 0.5 Hz
constexpr double kHrmOmegaMax = 0.26389378290154264;   // 4.2 Hz

// Sensor part type: 0, 1, 3 older part (16-bit ADC, 4-bit packed LEDs),
// 4 newer part (18-bit ADC, two 8-bit LED registers).
extern int hrs4400_part_type;
extern int MAXCOUNT;
extern int HIGH_DC_WATERMARK;
extern int LOW_DC_WATERMARK;
extern uint8_t MAX_LED_IR;
extern uint8_t MAX_LED_R;
extern uint8_t MIN_LED_IR;
extern uint8_t MIN_LED_R;
extern uint8_t EOL_IR_CURRENT;
extern uint8_t EOL_R_CURRENT;

// LED currents now, and as found in the driver at reset.
extern uint8_t ir_led;
extern uint8_t r_led;
extern uint8_t ir_led_orig;
extern uint8_t r_led_orig;

// Saturation calibration countdowns (0 when idle).
extern int isCalibratingIR;
extern int isCalibratingR;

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
extern int g_ready;
extern float g_hr;
extern float g_spo2;
extern float g_sq;
extern int g_interval_cnt;
extern int g_status;
extern int g_motion_count;
extern int prev_finger_detected;
extern int prev_desk_flag;
extern int prev_strong_pressure_flag;
extern int strong_pressure_flag;
extern FILE* logfile;

// True for the newer part, whose LEDs have one register each.
inline bool hrm_is_newer_part() { return hrs4400_part_type >= 4; }

// Installs MAXCOUNT, the watermarks and the LED limits of the current part type.
void hrm_set_part_limits();

#endif
