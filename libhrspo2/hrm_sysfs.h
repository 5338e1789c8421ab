#ifndef HRSPO2_HRM_SYSFS_H
#define HRSPO2_HRM_SYSFS_H

// Text access to the sensor driver's attribute files. A file that cannot be
// opened is logged "File Open Failed : %s" at error priority.

#include <stddef.h>

#define HRM_SYSFS_DIR "/sys/class/sensors/hrm_sensor/"
#define HRM_LED_CURRENT_PATH HRM_SYSFS_DIR "led_current"
#define HRM_LED_CURRENT1_PATH HRM_SYSFS_DIR "led_current1"
#define HRM_LED_CURRENT2_PATH HRM_SYSFS_DIR "led_current2"

// Result of hrm_sysfs_read_int.
enum {
  HRM_SYSFS_OPEN_FAILED = -1,
  HRM_SYSFS_EMPTY = 0,  // opened, but nothing read: *value unchanged
  HRM_SYSFS_VALUE = 1,  // *value holds the parsed number
};

// Reads at most 9 bytes and parses them with "%d".
int hrm_sysfs_read_int(const char* path, int* value);

// Formats value with "%d" into a zero-filled 10-byte buffer and writes all
// 10 bytes. 0, or -1 when the file cannot be opened.
int hrm_sysfs_write_int(const char* path, int value);

// Writes exactly len bytes of buf. 0, or -1 when the file cannot be opened.
int hrm_sysfs_write_bytes(const char* path, const char* buf, size_t len);

#endif
