#define LOG_TAG "PelionBio"

#include "measurement_log.h"

#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <log/log.h>

#include "channel.h"
#include "hrm_settings.h"
#include "led_control.h"
#include "measurement.h"
#include "motion.h"
#include "toplevel.h"

FILE* logfile = nullptr;

namespace {

constexpr double kSlopeScale = 262143.0;

const char kCsvHeader[] =
    "#%sNo, IR, RED, ACCEL_X, ACCEL_Y, ACCEL_Z, BLE_HR, D_HR, E_HR, P_HR, SPO2, I_SPO2, READY, "
    "INTERVAL, SNR, IR_AC, IR_DC, RED_AC, RED_DC, IR LED, RED LED, Motion Gvect, Correlation, "
    "CorrFlag, HRUpdateFlag, DC_slope, HRMotionFlag, SP02MotionFlag, Context, Accel Amp, \n";

// Columns 1 to 25 are common to the CSV line and the diagnostic line; the
// CSV line then has the infrared slope, the diagnostic line both slopes.
const char kCommonFormat[] =
    "%d, %d, %d, %f, %f, %f, %d, %f, %f, %f, %f, %f, %d, %d, %f, %f, %f, %f, %f, %d, %d, %f, %f, "
    "%d, %d, ";
const char kCsvTailFormat[] = "%f, %d, %d, %d, %f, \n";
const char kDiagTailFormat[] = "%f, %f, %d, %d, %d, %f, ";

// The columns both formats share, gathered once.
struct columns {
  double e_hr, p_hr;
  float ir_ac, ir_dc, red_ac, red_dc;
  const toplevel_state* t;
  const channel_state* ir;
  const channel_state* red;
};

columns gather() {
  columns c;
  c.t = toplevel_get_instance();
  c.ir = channel_get_instance(CHANNEL_IR);
  c.red = channel_get_instance(CHANNEL_R);
  c.e_hr = omega_to_bpm(c.t->hr_omega);
  c.p_hr = omega_to_bpm(c.t->hr_omega_avg);
  float full = static_cast<float>(MAXCOUNT);
  c.ir_ac = full * c.ir->ac_amplitude;
  c.ir_dc = full * c.ir->dc_level;
  c.red_ac = full * c.red->ac_amplitude;
  c.red_dc = full * c.red->dc_level;
  return c;
}

}  // namespace

void measurement_log_open() {
  measurement_log_close();
  time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return;
  mkdir(HRM_LOG_DIR, 0776);
  char path[128];
  snprintf(path, sizeof(path), HRM_LOG_DIR "/%s_hrm_log_%04d%02d%02d-%02d%02d%02d.csv",
           hrm_is_newer_part() ? "hrs4402" : "hrs4400", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // The directory is the sensor service's to write, but never follow a link
  // planted there; O_NONBLOCK keeps a FIFO from stopping the host's thread.
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return;
  logfile = fdopen(fd, "w");
  if (!logfile) close(fd);
}

void measurement_log_header() {
  if (logfile) fprintf(logfile, kCsvHeader, HRM_LIB_VERSION);
}

void measurement_log_close() {
  if (!logfile) return;
  fclose(logfile);
  logfile = nullptr;
}

namespace {

int common_columns(char* buf, size_t size, const measurement_record* r, const columns& c) {
  const toplevel_state* t = c.t;
  return snprintf(buf, size, kCommonFormat, clk, r->ir, r->red, r->ax, r->ay, r->az, r->ble_hr,
                  g_hr, c.e_hr, c.p_hr, g_spo2, t->spo2, g_ready, g_interval_cnt, g_sq, c.ir_ac,
                  c.ir_dc, c.red_ac, c.red_dc, ir_led, r_led, motion_get_instance()->activity,
                  t->correlation, t->corr_flag, t->hrm_result);
}

// Where the tail goes after the common columns, and how much room is left.
size_t tail_offset(int head, size_t size) {
  if (head < 0) return size;
  return static_cast<size_t>(head) < size ? static_cast<size_t>(head) : size - 1;
}

}  // namespace

int measurement_csv_line(char* buf, size_t size, const measurement_record* r) {
  if (size == 0) return 0;
  columns c = gather();
  int head = common_columns(buf, size, r, c);
  size_t off = tail_offset(head, size);
  int tail = snprintf(buf + off, size - off, kCsvTailFormat, c.ir->dc_slope, c.t->hr_motion,
                      c.t->spo2_motion, c.t->context, motion_comp_get_instance()->accel_amp);
  return head < 0 || tail < 0 ? -1 : head + tail;
}

int measurement_diag_line(char* buf, size_t size, const measurement_record* r) {
  if (size == 0) return 0;
  columns c = gather();
  int head = common_columns(buf, size, r, c);
  size_t off = tail_offset(head, size);
  int tail = snprintf(buf + off, size - off, kDiagTailFormat, fabs(c.ir->dc_slope) * kSlopeScale,
                      fabs(c.red->dc_slope) * kSlopeScale, c.t->hr_motion, c.t->spo2_motion,
                      c.t->context, motion_comp_get_instance()->accel_amp);
  return head < 0 || tail < 0 ? -1 : head + tail;
}

void measurement_log_append(const measurement_record* r) {
  if (!logfile) return;
  char line[1024];
  int len = measurement_csv_line(line, sizeof(line), r);
  if (len > 0) fwrite(line, 1, static_cast<size_t>(len) < sizeof(line) ? len : sizeof(line) - 1,
                      logfile);
}

void measurement_log_diagnostic(const measurement_record* r) {
  char line[1024];
  measurement_diag_line(line, sizeof(line), r);
  ALOGI("%s", line);
}
