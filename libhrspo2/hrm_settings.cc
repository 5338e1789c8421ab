/*
 * Holds the limits that depend on the sensor; the initial values equal the older-part branch
 * below, and a change of hrs4400_part_type takes effect only after hrm_set_part_limits runs again.
 */
#include "hrm_settings.h"

int hrs4400_part_type = 0;
int MAXCOUNT = 65535;
int HIGH_DC_WATERMARK = 63488;
int LOW_DC_WATERMARK = 40960;
uint8_t MAX_LED_IR = 15;
uint8_t MAX_LED_R = 8;
uint8_t MIN_LED_IR = 5;
uint8_t MIN_LED_R = 3;
uint8_t EOL_IR_CURRENT = 7;
uint8_t EOL_R_CURRENT = 7;

void hrm_set_part_limits() {
  if (hrm_is_newer_part()) {
    MAXCOUNT = 0x3FFFF;
    // About 97 % of MAXCOUNT, 253952 of 262143, as in the other branch.
    HIGH_DC_WATERMARK = 0x3E000;
    LOW_DC_WATERMARK = 200000;
    MAX_LED_IR = 255;
    MAX_LED_R = 255;
    MIN_LED_IR = 96;
    MIN_LED_R = 96;
    EOL_IR_CURRENT = 80;
    EOL_R_CURRENT = 80;
  } else {
    MAXCOUNT = 0xFFFF;
    HIGH_DC_WATERMARK = 0xF800;
    LOW_DC_WATERMARK = 0xA000;
    MAX_LED_IR = 15;
    MAX_LED_R = 8;
    MIN_LED_IR = 5;
    MIN_LED_R = 3;
    EOL_IR_CURRENT = 7;
    EOL_R_CURRENT = 7;
  }
}
