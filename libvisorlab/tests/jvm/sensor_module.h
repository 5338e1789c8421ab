#ifndef VISORLAB_TESTS_JVM_SENSOR_MODULE_H
#define VISORLAB_TESTS_JVM_SENSOR_MODULE_H

// The Java class SensorModule as the tests drive it: its native methods,
// called through the VM, and the callback lines it recorded.

#include <string>
#include <vector>

namespace visorlab_test {

constexpr char kSensorModule[] = "com/trivolt/android/app/visorlab/SensorModule";
constexpr char kSensorDriver[] = "com/trivolt/android/app/visorlab/SensorDriver";
constexpr int kLimitMs = 10000;  // only a guard against hanging
constexpr int kHangMs = 5000;    // a call not back by then is taken as hung

int NativeInit();
void NativeDestroy();
void NativeSendCmd(int cmd);
void NativeSendCmdIF(int cmd, float value);
void NativeNVSendCmd(int a, int b, int c);
void NativeReportCmd(int cmd);
void NativetestWriteCmd(int cmd);
void NativeUpdateData(int flag);
int NativeInitMouse();
void NativeDestroyMouse();

// The oldest callback line ("onSensorStateChanged 1"), "" after timeout_ms.
std::string NextEvent(int timeout_ms = kLimitMs);
// The next n lines (fewer when they do not come within the guard time).
std::vector<std::string> NextEvents(size_t n);
int PendingEvents();
// The next times calls of callback make the lifecycle call action (see
// SensorModule.reactIn); held ones wait for ReleaseReactions of their
// callback (or of ""). ReactIn("", "", 0) stops every reaction.
void ReactIn(const std::string& callback, const std::string& action, int times = 1,
             bool held = false);
void ReleaseReactions(const std::string& callback = "");
long long CallbackCount();
void CountCallbacksOnly(bool on);

}  // namespace visorlab_test

#endif
