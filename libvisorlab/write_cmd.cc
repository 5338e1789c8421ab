// WriteCmd: one queued command as a feature-report exchange with the controller.
#include <errno.h>
#include <string.h>

#include "checktime.h"
#include "hid_commands.h"
#include "sensor_thread.h"
#include "visorlab_log.h"

int SensorThread::SendFeatureFrame(uint8_t* buf, int len) {
  ALOGD("SetFeatureReport - start");
  checktime();
  int r = SetFeatureReport(buf, len);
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

int SensorThread::WriteCmd(int cmd, uint8_t* buf) {
  if (mFd < 0) {
    ALOGD("WriteCmd() - invalid device handle");
    return 0;
  }
  if (!mDeviceOpened) {
    ALOGD("WriteCmd() - cannot write cmd");
    return 0;
  }
  CommandInfo info = LookupCommand(cmd);
  if (info.exchange == kExchangeFetch) {
    buf[0] = info.reportId;
    checktime();
    ALOGD("VISORLAB time GetFeatureReport - start");
    int r = GetFeatureReport(buf, kReportSize);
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
    int r = SendFeatureFrame(buf, info.frameSize);
    return r < 0 ? 0 : r;
  }
  ALOGD("WriteCmd() - invalid cmd [%d]", cmd);
  return 0;
}
