#include "event_log.h"

#include <fcntl.h>
#include <private/android_filesystem_config.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "log_dir_files.h"
#include "options.h"
#include "uptime.h"
#include "wakescope_log.h"

namespace {

const char kLogBase[] = "/data/log/wakescope.log";
constexpr int kGenerations = 4;
constexpr size_t kBufferSize = 8192;
constexpr size_t kLineSize = 256;
constexpr double kFlushInterval = 60.0;

pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
int log_fd = -1;
char record_buffer[kBufferSize];
size_t buffered_len = 0;
double last_flush_uptime = 0.0;
int stamp_fd = -1;

void generationPath(char (&path)[64], int generation) {
  snprintf(path, sizeof(path), "%s%d", kLogBase, generation);
}

// The first line of a log file: the local date and time as the shell's
// `date` prints it by default, in the time zone the environment selects.
size_t formatDateLine(char (&line)[kLineSize]) {
  tzset();  // localtime_r alone need not look at the environment's zone
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return 0;
  const size_t n = strftime(line, sizeof(line) - 1, "%a %b %e %H:%M:%S %Z %Y", &local);
  line[n] = '\n';
  return n + 1;
}

double currentStamp() {
  if (stamp_fd < 0) {
    stamp_fd = open(kUptimePath, O_RDONLY | O_CLOEXEC);
    if (stamp_fd < 0) {
      ALOGI("open uptime node fail%s", kUptimePath);
      return 0.0;
    }
  }
  double stamp = 0.0;
  readUptime(stamp_fd, &stamp);
  return stamp;
}

// A record longer than the line is cut to its first 255 characters.
size_t formatRecord(char (&line)[kLineSize], double stamp, int code, const char* text) {
  // snprintf returns the length it wanted, not the length it stored: a record of 300 characters
  // gives n = 300, and 255 is returned.
  int n = snprintf(line, sizeof(line), "%10.3f, %d, %s\n", stamp, code, text);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < kLineSize ? static_cast<size_t>(n) : kLineSize - 1;
}

// Checks no bounds: the caller has made sure, under the lock, that the line fits.
void appendRecord(const char* line, size_t len) {
  memcpy(record_buffer + buffered_len, line, len);
  buffered_len += len;
}

// Write errors are not acted on: the buffer is emptied all the same.
void flushWith(const char* line, size_t len) {
  ssize_t ignored = write(log_fd, record_buffer, buffered_len);
  ignored = write(log_fd, line, len);
  (void)ignored;
  buffered_len = 0;
}

}  // namespace

int openEventLog() {
  char from[64];
  char to[64];
  generationPath(to, kGenerations - 1);
  ALOGI("delete oldest log %s ret=%d", to, unlink(to) == 0 ? 0 : -1);
  for (int n = kGenerations - 1; n >= 1; --n) {
    generationPath(from, n - 1);
    generationPath(to, n);
    ALOGI("rename log %s -> %s ret=%d", from, to, rename(from, to) == 0 ? 0 : -1);
  }
  char current[64];
  generationPath(current, 0);
  log_fd = createFresh(current, O_RDWR | O_APPEND, 0644);
  if (log_fd < 0) return log_fd;
  char date[kLineSize];
  ssize_t ignored = write(log_fd, date, formatDateLine(date));
  (void)ignored;
  setOwnerAndMode(log_fd, AID_SYSTEM, AID_SYSTEM, 0644);
  return log_fd;
}

void writeRecord(int code, const char* text) {
  pthread_mutex_lock(&log_lock);
  const double stamp = currentStamp();
  char line[kLineSize];
  const size_t len = formatRecord(line, stamp, code, text);
  // With 8000 bytes buffered, a line of 191 is still appended, while one of 192 reaches 8192 and
  // forces a flush.
  if (buffered_len + len < kBufferSize && stamp - last_flush_uptime < kFlushInterval) {
    if (debug_enabled) ALOGI("c log %s", line);
    appendRecord(line, len);
  } else {
    ALOGI("wr log %s", line);
    flushWith(line, len);
    last_flush_uptime = stamp;
  }
  pthread_mutex_unlock(&log_lock);
}

void writeSleepRecords(double stamp) {
  pthread_mutex_lock(&log_lock);
  char line[kLineSize];
  const size_t len = formatRecord(line, stamp, REC_SLEEP_ENTER, "");
  // Only space decides here; the buffer's age is left to the writeRecord call below.
  if (buffered_len + len >= kBufferSize) {
    ALOGI("wr log %s ", line);
    flushWith(line, len);
  } else {
    if (debug_enabled) ALOGI("c log %s ", line);
    appendRecord(line, len);
  }
  pthread_mutex_unlock(&log_lock);
  // Called after unlocking because writeRecord takes the same non-recursive lock. Another thread's
  // record can therefore land between the two.
  writeRecord(REC_SLEEP_EXIT, "");
}
