// Finding, opening and closing "/dev/ovr0", and the two feature-report requests.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdio.h>

#include "sensor_thread.h"
#include "visorlab_log.h"

namespace {

constexpr const char* kSensorNode = "/dev/ovr0";

bool IsCandidate(const char* name) {
  return strstr(name, "hidraw") != nullptr || strstr(name, "ovr") != nullptr;
}

int ClampLength(int len) {
  if (len < 1) return 1;
  return len > kReportSize ? kReportSize : len;
}

}  // namespace

bool SensorThread::CheckDevInfo() {
  memset(mDevPath, 0, sizeof mDevPath);
  DIR* dir = opendir("/dev");
  if (dir == nullptr) {
    ALOGD("CheckDevInfo() - open dir failed");
    return false;
  }
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    ALOGD("CheckDevInfo() - list: %s", entry->d_name);
    if (!IsCandidate(entry->d_name)) continue;
    char path[kDevPathSize];
    int length = snprintf(path, sizeof path, "/dev/%s", entry->d_name);
    if (length < 0 || length >= kDevPathSize) continue;
    ALOGD("CheckDevInfo() - check: %s", path);
    if (strcmp(path, kSensorNode) == 0 && CheckVendor(path)) {
      memcpy(mDevPath, path, static_cast<size_t>(length) + 1);
      found = true;
    }
  }
  closedir(dir);
  return found;
}

bool SensorThread::CheckVendor(const char* path) {
  (void)path;  // every node is accepted
  return true;
}

int SensorThread::OpenDevice(const char* path) {
  mDeviceOpened = false;
  if (path == nullptr || path[0] == '\0') {
    ALOGD("OpenDevice() - invalid path");
    return -1;
  }
  ALOGD("OpenDevice() - %s", path);
  int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    mDeviceOpened = true;
    return fd;
  }
  ALOGD("OpenDevice() - failed to open %s [w]", path);
  fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    mDeviceOpened = true;
    return fd;
  }
  ALOGD("OpenDevice() - failed to open %s", path);
  return fd;
}

void SensorThread::CloseDevice() {
  pthread_mutex_lock(&mProbeMutex);
  int fd = mFd.exchange(-1);
  if (fd >= 0) close(fd);
  pthread_mutex_unlock(&mProbeMutex);
  mDeviceOpened = false;
}

int SensorThread::SetFeatureReport(uint8_t* buf, int len) {
  int fd = mFd;
  if (fd < 0) return -1;
  // Report ID 0 means an unnumbered report: the ID byte is not sent.
  const uint8_t* frame = buf;
  int length = ClampLength(len);
  if (buf[0] == 0) {
    frame = buf + 1;
    length -= 1;
  }
  return RequestResult(ioctl(fd, HIDIOCSFEATURE(length), frame));
}

int SensorThread::GetFeatureReport(uint8_t* buf, int len) {
  int fd = mFd;
  if (fd < 0) return -1;
  int length = ClampLength(len);
  int r = RequestResult(ioctl(fd, HIDIOCGFEATURE(length), buf));
  return r > length ? length : r;
}

// -1 for a failed request, which keeps its errno for the caller's message.
int SensorThread::RequestResult(int r) {
  if (r >= 0) return r;
  int error = errno;
  NoteRequestError(error);
  errno = error;
  return -1;
}

// FUSE reports an unmounted node as ENOTCONN: gone as well.
void SensorThread::NoteReadError(int error) {
  if (error == ENODEV || error == EIO || error == ENOTCONN) {
    mLostError = error;
    mDeviceLost = true;
  }
}

// A removed hidraw device fails requests with ENODEV. EIO is a request the
// device refused or let time out (Bluetooth and uhid devices do so while
// alive): a failed request, not a lost device.
void SensorThread::NoteRequestError(int error) {
  if (error == ENODEV || error == ENOTCONN) {
    mLostError = error;
    mDeviceLost = true;
  }
}
