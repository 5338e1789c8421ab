// The mouse pass: one 4-byte report per pass, echoed to the device and passed to Java.
#include "mouse_pass.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "java_values.h"
#include "visorlab_log.h"

namespace {

constexpr int kMouseWaitMs = 100;

bool IsDeviceGone(int error) { return error == ENODEV || error == EIO || error == ENOTCONN; }

void EchoReport(int fd, const uint8_t* report) {
  ssize_t written = write(fd, report, kMouseReportSize);
  if (written < 0) {
    int error = errno;
    ALOGI("writecmd %d %d %s", static_cast<int>(written), error, strerror(error));
    return;
  }
  ALOGI("writecmd ok %d", static_cast<int>(written));
}

// Reads, echoes and passes on one report; false when the device is gone.
bool ReadReport(int fd, const MouseJava& java, uint8_t* report) {
  ssize_t got = read(fd, report, kMouseReportSize);
  int error = errno;
  EchoReport(fd, report);
  if (got < 0) {
    ALOGI("OnMouseEvent() read error %d", static_cast<int>(got));
    if (IsDeviceGone(error)) {
      ALOGI("OnMouseEvent() device lost [%d] %s", error, strerror(error));
      return false;
    }
    return true;
  }
  if (java.env != nullptr && java.method != nullptr) {
    CallJavaStatic(java.env, java.cls, java.method, static_cast<jint>(report[0]),
                   static_cast<jint>(report[1]), static_cast<jint>(report[2]),
                   static_cast<jint>(report[3]));
  }
  return true;
}

}  // namespace

bool RunMousePass(int fd, const MouseJava& java, uint8_t report[kMouseReportSize]) {
  pollfd ready{};
  ready.fd = fd;
  ready.events = POLLIN;
  if (poll(&ready, 1, kMouseWaitMs) < 1) {
    ALOGD("OnMouseEvent() read timeout");
    return true;
  }
  return ReadReport(fd, java, report);
}
