// One pass of the mouse worker: a report from "/dev/hidraw1", echoed and passed to Java.
#ifndef VISORLAB_MOUSE_PASS_H
#define VISORLAB_MOUSE_PASS_H

#include <jni.h>
#include <stdint.h>

constexpr int kMouseReportSize = 4;

// What the pass calls: the worker's environment (null until attached), the
// class and the bound onMouseDataReceived.
struct MouseJava {
  JNIEnv* env;
  jclass cls;
  jmethodID method;
};

// Waits up to 100 ms for a report, reads it into report, echoes it and
// passes it on; false when the device is gone.
bool RunMousePass(int fd, const MouseJava& java, uint8_t report[kMouseReportSize]);

#endif
