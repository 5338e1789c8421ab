// SensorModule's native methods and its recorded callbacks, through the VM.

#include "sensor_module.h"

#include "java_vm.h"

namespace visorlab_test {

int NativeInit() { return CallStaticInt(kSensorModule, "nativeInit", "()I"); }
void NativeDestroy() { CallStaticVoid(kSensorModule, "nativeDestroy", "()V"); }
void NativeSendCmd(int cmd) { CallStaticVoid(kSensorModule, "nativeSendCmd", "(I)V", cmd); }
void NativeSendCmdIF(int cmd, float value) {
  // Floats travel through C varargs as doubles.
  CallStaticVoid(kSensorModule, "nativeSendCmdIF", "(IF)V", cmd, static_cast<double>(value));
}
void NativeNVSendCmd(int a, int b, int c) {
  CallStaticVoid(kSensorModule, "nativeNVSendCmd", "(III)V", a, b, c);
}
void NativeReportCmd(int cmd) { CallStaticVoid(kSensorModule, "nativeReportCmd", "(I)V", cmd); }
void NativetestWriteCmd(int cmd) {
  CallStaticVoid(kSensorModule, "nativetestWriteCmd", "(I)V", cmd);
}
void NativeUpdateData(int flag) {
  CallStaticVoid(kSensorModule, "nativeUpdateData", "(I)V", flag);
}
int NativeInitMouse() { return CallStaticInt(kSensorModule, "nativeInitMouse", "()I"); }
void NativeDestroyMouse() { CallStaticVoid(kSensorModule, "nativeDestroyMouse", "()V"); }

std::string NextEvent(int timeout_ms) {
  return CallStaticString(kSensorModule, "nextEvent", "(J)Ljava/lang/String;",
                          static_cast<jlong>(timeout_ms));
}

std::vector<std::string> NextEvents(size_t n) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < n; ++i) {
    std::string line = NextEvent();
    if (line.empty()) break;
    lines.push_back(line);
  }
  return lines;
}

void ReactIn(const std::string& callback, const std::string& action, int times, bool held) {
  JNIEnv* env = Env();
  jstring name = env->NewStringUTF(callback.c_str());
  jstring call = env->NewStringUTF(action.c_str());
  CallStaticVoid(kSensorModule, "reactIn", "(Ljava/lang/String;Ljava/lang/String;IZ)V", name, call,
                 times, static_cast<jboolean>(held));
  env->DeleteLocalRef(name);
  env->DeleteLocalRef(call);
}

void ReleaseReactions(const std::string& callback) {
  JNIEnv* env = Env();
  jstring name = env->NewStringUTF(callback.c_str());
  CallStaticVoid(kSensorModule, "releaseReactions", "(Ljava/lang/String;)V", name);
  env->DeleteLocalRef(name);
}

int PendingEvents() { return CallStaticInt(kSensorModule, "pendingEvents", "()I"); }

long long CallbackCount() { return CallStaticLong(kSensorModule, "callbackCount", "()J"); }

void CountCallbacksOnly(bool on) {
  CallStaticVoid(kSensorModule, "countOnly", "(Z)V", static_cast<jboolean>(on));
}

}  // namespace visorlab_test
