#ifndef HRSPO2_LED_CONTROL_H
#define HRSPO2_LED_CONTROL_H

// LED currents: driver registers, part-type detection, stepping on AGC
// requests and the saturation calibration of the newer part.

#include <stdint.h>

// Older part: ir_led | r_led << 4 into led_current, with its log lines.
int write_led_register();
// Newer part: ir_led into led_current2, r_led into led_current1.
int write_led_ir_register();
int write_led_r_register();

// Writes the current settings the way the part needs them: the combined
// register for the older part, the IR and then the red register for the newer.
void write_led_currents();

// At reset: reads the registers, decides hrs4400_part_type, remembers the
// original currents and installs the limits.
void led_reset_read();

// Steps each colour whose AGC flag is set by one unit on its request,
// acknowledges it, clears the flag and writes the changed registers.
void led_agc_step(int* agc_flag_r, int* agc_flag_ir);

// One saturation-calibration step (IR, then red) with this sample's raw
// counts; 1 while either countdown is still running.
int led_saturation_calibration(int ir, int red);

// Forgets any running calibration.
void led_calibration_reset();

// LED currents now, and as found in the driver at reset.
extern uint8_t ir_led;
extern uint8_t r_led;
extern uint8_t ir_led_orig;
extern uint8_t r_led_orig;

// Saturation calibration countdowns (0 when idle).
extern int isCalibratingIR;
extern int isCalibratingR;

#endif
