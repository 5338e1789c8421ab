#ifndef HRSPO2_HRM_SETTINGS_H
#define HRSPO2_HRM_SETTINGS_H

// What every stage depends on: the sensor part type and the limits that
// follow from it, and the units of a rate. One instance per process; the
// host serialises all calls, so nothing here is synchronised.

#include <stdint.h>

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

// True for the newer part, whose LEDs have one register each.
inline bool hrm_is_newer_part() { return hrs4400_part_type >= 4; }

// Installs MAXCOUNT, the watermarks and the LED limits of the current part type.
void hrm_set_part_limits();

#endif
