// ReportCmd and testWriteCmd: two-byte probes sent straight from a Java thread.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "checktime.h"
#include "sensor_thread.h"
#include "visorlab_log.h"

namespace {

constexpr int kProbeSize = 2;

}  // namespace

void SensorThread::ReportCmd(int c) {
  if (mFd < 0) {
    ALOGD("ReportCmd() - invalid device handle");
    return;
  }
  uint8_t buffer[kReportSize] = {};
  // Only the low byte counts: 0x121 probes report 0x21. The second byte sent stays 0.
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  checktime();
  int r = SetFeatureReport(buffer, kProbeSize);
  // Copied at once, because checktime and the logging may overwrite errno.
  int error = errno;
  checktime();
  if (r < 0) {
    ALOGD("ReportCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0], error,
          strerror(error));
    return;
  }
  ALOGD("ReportCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}

void SensorThread::testWriteCmd(int c) {
  // Held in a local so that the check and the write use the same descriptor.
  int fd = mFd;
  if (fd < 0) {
    ALOGD("testWriteCmd() - invalid device handle");
    return;
  }
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  ssize_t r = write(fd, buffer, kProbeSize);
  int error = errno;
  if (r < 0) {
    // A plain write does not pass through RequestResult, which notes a lost device for the feature
    // requests, so it is done here.
    NoteDeviceError(error);
    ALOGD("testWriteCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0],
          error, strerror(error));
    return;
  }
  ALOGD("testWriteCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}
