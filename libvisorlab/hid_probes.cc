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

// Each probe holds mProbeMutex from its look at the descriptor to the end of
// its system call, so a close cannot come between them.
void SensorThread::ReportCmd(int c) {
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  pthread_mutex_lock(&mProbeMutex);
  bool open = mFd >= 0;
  int r = -1;
  int error = 0;
  if (open) {
    checktime();
    r = SetFeatureReport(buffer, kProbeSize);
    error = errno;
    checktime();
  }
  pthread_mutex_unlock(&mProbeMutex);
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

void SensorThread::testWriteCmd(int c) {
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  pthread_mutex_lock(&mProbeMutex);
  int fd = mFd;
  ssize_t r = -1;
  int error = 0;
  if (fd >= 0) {
    r = write(fd, buffer, kProbeSize);
    error = errno;
  }
  pthread_mutex_unlock(&mProbeMutex);
  if (fd < 0) {
    ALOGD("testWriteCmd() - invalid device handle");
    return;
  }
  if (r < 0) {
    NoteRequestError(error);
    ALOGD("testWriteCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0],
          error, strerror(error));
    return;
  }
  ALOGD("testWriteCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}
