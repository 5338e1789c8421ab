// The TCP state monitor's wake-up descriptor. The application may close a
// descriptor it does not own, and its number be taken again at once: the
// wake-up is used only while the descriptor is still the one made here, and
// given up for good once it is not.
#include "state_monitor_wake.h"

#include <errno.h>
#include <sys/eventfd.h>
#include <sys/stat.h>

namespace {

int wakeFd = -1;
dev_t wakeDevice;
ino_t wakeInode;

bool stillOurs(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == wakeDevice && st.st_ino == wakeInode;
}

}  // namespace

bool openMonitorWake() {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  wakeDevice = st.st_dev;
  wakeInode = st.st_ino;
  __atomic_store_n(&wakeFd, fd, __ATOMIC_RELEASE);
  return true;
}

int monitorWakeFd() { return __atomic_load_n(&wakeFd, __ATOMIC_ACQUIRE); }

bool wakeStateMonitor() {
  int fd = monitorWakeFd();
  if (fd < 0) return false;
  int savedErrno = errno;
  bool ours = stillOurs(fd);
  // Non-blocking: a counter that is full already wakes the monitor.
  if (ours) eventfd_write(fd, 1);
  errno = savedErrno;
  return ours;
}

void drainMonitorWake() {
  int fd = monitorWakeFd();
  if (fd < 0) return;
  int savedErrno = errno;
  eventfd_t count;
  if (stillOurs(fd)) {
    eventfd_read(fd, &count);
  } else {
    __atomic_store_n(&wakeFd, -1, __ATOMIC_RELEASE);
  }
  errno = savedErrno;
}
