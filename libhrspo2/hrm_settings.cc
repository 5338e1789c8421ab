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

uint8_t ir_led = 0;
uint8_t r_led = 0;
uint8_t ir_led_orig = 0;
uint8_t r_led_orig = 0;

int isCalibratingIR = 0;
int isCalibratingR = 0;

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
int g_status = 0;
int g_motion_count = 0;
int prev_finger_detected = 0;
int prev_desk_flag = 0;
int prev_strong_pressure_flag = 0;
int strong_pressure_flag = 0;
FILE* logfile = nullptr;

void hrm_set_part_limits() {
  if (hrm_is_newer_part()) {
    MAXCOUNT = 0x3FFFF;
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
