#ifndef HRSPO2_MEASUREMENT_LOG_H
#define HRSPO2_MEASUREMENT_LOG_H

// The per-sample CSV log of a measurement under "/data/HRM" and the
// diagnostic line sent to the Android log every 50 calls.

#include <stddef.h>
#include <stdio.h>

#define HRM_LIB_VERSION "4.3C"
#define HRM_LOG_DIR "/data/HRM"

// What one call of hrspo2_alg saw and reported, for both log formats.
struct measurement_record {
  int ir, red;  // after conditioning
  float ax, ay, az;
  int ble_hr;
};

// Opens a new CSV log named after the local time and the part type; an
// earlier log still open is closed (and so flushed) first.
void measurement_log_open();
void measurement_log_header();
void measurement_log_close();

// Formats the CSV line of this call into buf (always terminated); returns
// its length, as snprintf does.
int measurement_csv_line(char* buf, size_t size, const measurement_record* r);
// The same columns with the two slopes, as the Android log carries them.
int measurement_diag_line(char* buf, size_t size, const measurement_record* r);

// Appends this call's CSV line if a log is open.
void measurement_log_append(const measurement_record* r);
void measurement_log_diagnostic(const measurement_record* r);

// The open CSV log, or null.
extern FILE* logfile;

#endif
