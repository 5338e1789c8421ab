// ReportCmd and testWriteCmd: two-byte probes sent straight from a Java thread.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "checktime.h"
#include "report_decode.h"
#include "sensor_device.h"
#include "visorlab_log.h"

namespace {

constexpr int kProbeSize = 2;

}  // namespace

// Each probe holds probeMutex from its look at the descriptor to the end of
// its system call, so a close cannot come between them.
void ReportCmd(SensorDevice* device, int c) {
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  pthread_mutex_lock(&device->probeMutex);
  bool open = device->fd >= 0;
  int r = -1;
  int error = 0;
  if (open) {
    checktime();
    r = SetFeatureReport(device, buffer, kProbeSize);
    error = errno;
    checktime();
  }
  pthread_mutex_unlock(&device->probeMutex);
  if (!open) {
    ALOGD("ReportCmd() - invalid device handle");
    return;
  }
  if (r < 0) {
    ALOGD("ReportCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0], error,
          strerror(error));
    return;
  }
  ALOGD("ReportCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}

void testWriteCmd(SensorDevice* device, int c) {
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  pthread_mutex_lock(&device->probeMutex);
  int fd = device->fd;
  ssize_t r = -1;
  int error = 0;
  if (fd >= 0) {
    r = write(fd, buffer, kProbeSize);
    error = errno;
  }
  pthread_mutex_unlock(&device->probeMutex);
  if (fd < 0) {
    ALOGD("testWriteCmd() - invalid device handle");
    return;
  }
  if (r < 0) {
    NoteRequestError(device, error);
    ALOGD("testWriteCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0],
          error, strerror(error));
    return;
  }
  ALOGD("testWriteCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}
