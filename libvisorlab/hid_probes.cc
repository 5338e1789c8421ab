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

// Each probe makes its request on a handle of its own, outside any lock, so
// a device that does not answer holds up only the probe.
void ReportCmd(SensorDevice* device, int c) {
  uint8_t buffer[kReportSize] = {};
  buffer[0] = static_cast<uint8_t>(c & 0xFF);
  ProbeHandle handle;
  if (!TakeProbeHandle(device, &handle)) {
    ALOGD("ReportCmd() - invalid device handle");
    return;
  }
  checktime();
  int r = handle.fd < 0 ? -1 : SetFeatureReportOn(handle.fd, buffer, kProbeSize);
  int error = r < 0 ? errno : 0;
  checktime();
  ReturnProbeHandle(device, handle, error);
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
  ProbeHandle handle;
  if (!TakeProbeHandle(device, &handle)) {
    ALOGD("testWriteCmd() - invalid device handle");
    return;
  }
  ssize_t r = handle.fd < 0 ? -1 : write(handle.fd, buffer, kProbeSize);
  int error = r < 0 ? errno : 0;
  ReturnProbeHandle(device, handle, error);
  if (r < 0) {
    ALOGD("testWriteCmd() - write failed [%d] buffer[0] = 0x%x  ioctl %d!  %s ", c, buffer[0],
          error, strerror(error));
    return;
  }
  ALOGD("testWriteCmd() - write succeeded [%d] buffer[0] = 0x%x ioctl", c, buffer[0]);
}
