// Access to the infrared driver's sysfs file.

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "ir_internal.h"

namespace irhal {
namespace {

constexpr int kOpenAttempts = 10;
constexpr int64_t kOpenDeadlineNs = 100000000;

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A busy driver answers EINTR or EACCES for a moment; those are always retried.
bool IsTransient(int err) { return err == EINTR || err == EACCES; }

}  // namespace

int OpenDriverFileWithRetry() {
  const int64_t deadline = MonotonicNs() + kOpenDeadlineNs;
  int err = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const int fd = open(FPGA_IR_PATH, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    err = errno;
    if (!IsTransient(err) && MonotonicNs() > deadline) break;
    sched_yield();
  }
  ALOGE("Failed to open! (err=%d)", -err);
  return -err;
}

int WriteDriverFile(int fd, const char* text, size_t length) {
  const ssize_t written = write(fd, text, length);
  const int err = errno;
  close(fd);
  if (written < 0) return -err;
  // A sysfs driver may take less than it was given and still succeed; the
  // short count is worth seeing when a pattern did not go out whole.
  if (static_cast<size_t>(written) != length) {
    ALOGE("Short write to %s: %zd of %zu bytes", FPGA_IR_PATH, written, length);
  }
  return 0;
}

}  // namespace irhal
