// Finding, opening and closing "/dev/ovr0", and the two feature-report requests.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdio.h>

#include "report_decode.h"
#include "sensor_device.h"
#include "visorlab_log.h"

namespace {

constexpr const char* kSensorNode = "/dev/ovr0";

bool IsCandidate(const char* name) {
  return strstr(name, "hidraw") != nullptr || strstr(name, "ovr") != nullptr;
}

int ClampLength(int len) {
  // At least 1, so that SetFeatureReport can take off the ID byte without going below zero; at
  // most one full report.
  if (len < 1) return 1;
  return len > kReportSize ? kReportSize : len;
}

// -1 for a failed request, which keeps its errno for the caller's message.
int RequestResult(SensorDevice* device, int r) {
  if (r >= 0) return r;
  int error = errno;
  NoteRequestError(device, error);
  errno = error;
  return -1;
}

}  // namespace

void SensorDeviceInit(SensorDevice* device) {
  device->fd = -1;
  pthread_mutex_init(&device->probeMutex, nullptr);
  memset(device->path, 0, sizeof device->path);
  device->opened = false;
  device->lost = false;
  device->lostError = 0;
  device->opens = 0;
}

void SensorDeviceDestroy(SensorDevice* device) {
  CloseDevice(device);
  pthread_mutex_destroy(&device->probeMutex);
}

bool CheckDevInfo(SensorDevice* device) {
  memset(device->path, 0, sizeof device->path);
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
      memcpy(device->path, path, static_cast<size_t>(length) + 1);
      found = true;
    }
  }
  closedir(dir);
  return found;
}

bool CheckVendor(const char* path) {
  (void)path;  // every node is accepted
  return true;
}

int OpenDevice(SensorDevice* device, const char* path) {
  device->opened = false;
  if (path == nullptr || path[0] == '\0') {
    ALOGD("OpenDevice() - invalid path");
    return -1;
  }
  ALOGD("OpenDevice() - %s", path);
  int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    device->opened = true;
    return fd;
  }
  ALOGD("OpenDevice() - failed to open %s [w]", path);
  fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    device->opened = true;
    return fd;
  }
  ALOGD("OpenDevice() - failed to open %s", path);
  return fd;
}

int OpenSensorNode(SensorDevice* device) {
  int fd = OpenDevice(device, device->path);
  pthread_mutex_lock(&device->probeMutex);
  device->fd = fd;
  device->lost = false;
  device->opens++;
  pthread_mutex_unlock(&device->probeMutex);
  return fd;
}

void CloseDevice(SensorDevice* device) {
  pthread_mutex_lock(&device->probeMutex);
  int fd = device->fd.exchange(-1);
  if (fd >= 0) close(fd);
  pthread_mutex_unlock(&device->probeMutex);
  device->opened = false;
}

int SetFeatureReportOn(int fd, uint8_t* buf, int len) {
  // Report ID 0 means an unnumbered report: the ID byte is not sent.
  const uint8_t* frame = buf;
  int length = ClampLength(len);
  if (buf[0] == 0) {
    frame = buf + 1;
    length -= 1;
  }
  return ioctl(fd, HIDIOCSFEATURE(length), frame);
}

int SetFeatureReport(SensorDevice* device, uint8_t* buf, int len) {
  int fd = device->fd;
  if (fd < 0) return -1;
  return RequestResult(device, SetFeatureReportOn(fd, buf, len));
}

bool TakeProbeHandle(SensorDevice* device, ProbeHandle* handle) {
  pthread_mutex_lock(&device->probeMutex);
  int fd = device->fd;
  handle->fd = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  handle->open = device->opens;
  pthread_mutex_unlock(&device->probeMutex);
  return fd >= 0;
}

void ReturnProbeHandle(SensorDevice* device, const ProbeHandle& handle, int error) {
  if (handle.fd >= 0) close(handle.fd);
  if (error == 0) return;
  pthread_mutex_lock(&device->probeMutex);
  if (device->opens == handle.open && device->fd >= 0) NoteRequestError(device, error);
  pthread_mutex_unlock(&device->probeMutex);
}

int GetFeatureReport(SensorDevice* device, uint8_t* buf, int len) {
  int fd = device->fd;
  if (fd < 0) return -1;
  int length = ClampLength(len);
  int r = RequestResult(device, ioctl(fd, HIDIOCGFEATURE(length), buf));
  return r > length ? length : r;
}

// FUSE reports an unmounted node as ENOTCONN: gone as well.
void NoteReadError(SensorDevice* device, int error) {
  if (error == ENODEV || error == EIO || error == ENOTCONN) {
    device->lostError = error;
    device->lost = true;
  }
}

// A removed hidraw device fails requests with ENODEV. EIO is a request the
// device refused or let time out (Bluetooth and uhid devices do so while
// alive): a failed request, not a lost device.
void NoteRequestError(SensorDevice* device, int error) {
  if (error == ENODEV || error == ENOTCONN) {
    device->lostError = error;
    device->lost = true;
  }
}
