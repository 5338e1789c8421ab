// The TCP state monitor's wake-up descriptor.
#include "state_monitor_wake.h"

#include <errno.h>
#include <sys/eventfd.h>

namespace {
int wakeFd = -1;
}  // namespace

bool openMonitorWake() {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return false;
  __atomic_store_n(&wakeFd, fd, __ATOMIC_RELEASE);
  return true;
}

int monitorWakeFd() { return __atomic_load_n(&wakeFd, __ATOMIC_ACQUIRE); }

bool wakeStateMonitor() {
  int fd = monitorWakeFd();
  if (fd < 0) return false;
  int savedErrno = errno;
  // Non-blocking: a counter that is full already wakes the monitor.
  eventfd_write(fd, 1);
  errno = savedErrno;
  return true;
}

void drainMonitorWake() {
  eventfd_t count;
  int savedErrno = errno;
  eventfd_read(monitorWakeFd(), &count);
  errno = savedErrno;
}
