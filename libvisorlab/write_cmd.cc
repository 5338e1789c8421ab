// WriteCmd: one queued command as a feature-report exchange with the controller.
#include <errno.h>
#include <string.h>

#include "checktime.h"
#include "hid_commands.h"
#include "report_decode.h"
#include "sensor_device.h"
#include "visorlab_log.h"

int SendFeatureFrame(SensorDevice* device, uint8_t* buf, int len) {
  ALOGD("SetFeatureReport - start");
  checktime();
  int r = SetFeatureReport(device, buf, len);
  int error = errno;
  checktime();
  if (r < 0) {
    ALOGD("SetFeatureReport %x %d", buf[0], r);
    ALOGD("SetFeatureReport - info[%x] errno = %d, [%s]", buf[0], error, strerror(error));
    return -1;
  }
  ALOGD("SetFeatureReport - info[%x] errno = %d, [%s]", buf[0], error, strerror(error));
  ALOGD("SetFeatureReport - succeeded[%x]", buf[0]);
  return r;
}

int WriteCmd(SensorDevice* device, int cmd, uint8_t* buf) {
  if (device->fd < 0) {
    ALOGD("WriteCmd() - invalid device handle");
    return 0;
  }
  if (!device->opened) {
    ALOGD("WriteCmd() - cannot write cmd");
    return 0;
  }
  CommandInfo info = LookupCommand(cmd);
  if (info.exchange == kExchangeFetch) {
    buf[0] = info.reportId;
    checktime();
    ALOGD("VISORLAB time GetFeatureReport - start");
    int r = GetFeatureReport(device, buf, kReportSize);
    int error = errno;
    checktime();
    if (r >= 0) {
      ALOGD("GetFeatureReport - succeeded[0x%x]", buf[0]);
      return r;
    }
    ALOGD("GetFeatureReport 0x%x %d, strerror = %s", buf[0], error, strerror(error));
    return 0;
  }
  if (info.exchange == kExchangeSend) {
    // The worker has written the data bytes of the NV frame already.
    if (cmd == Cmd_NV_Write) {
      buf[0] = info.reportId;
    } else {
      BuildFeatureFrame(cmd, buf);
    }
    int r = SendFeatureFrame(device, buf, info.frameSize);
    return r < 0 ? 0 : r;
  }
  ALOGD("WriteCmd() - invalid cmd [%d]", cmd);
  return 0;
}
