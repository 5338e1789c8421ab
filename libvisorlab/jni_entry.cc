// The library's entry points: JNI_OnLoad and the native methods of SensorModule.
#include <jni.h>
#include <math.h>

#include <atomic>
#include <mutex>

#include "mouse_thread.h"
#include "sensor_thread.h"
#include "visorlab_log.h"
#include "vtx/export.h"

// Read by every command call on any Java thread, set by the lifecycle calls.
std::atomic<SensorThread*> gSensorThread{nullptr};
// These entry points read and write it only with gLifecycleMutex held; no command call uses it.
std::atomic<MouseThread*> gMouseThread{nullptr};

namespace {

// Creating, starting, stopping and destroying the workers are serialised, so
// Java threads calling them at once still see one object and one worker of
// each kind.
std::mutex gLifecycleMutex;

// The caller holds gLifecycleMutex. The exchange takes the pointer and leaves null in one step, so
// a second destroy finds nothing and returns instead of deleting twice.
void DestroyMouse() {
  MouseThread* mouse = gMouseThread.exchange(nullptr);
  if (mouse == nullptr) return;
  mouse->StopMouse();
  delete mouse;
}

// Unpublished first, so command calls from now on see no object.
void DestroySensor() {
  // A repeated destroy, or one without an earlier init, gets null here and ends on the next line.
  SensorThread* sensor = gSensorThread.exchange(nullptr);
  if (sensor == nullptr) return;
  sensor->StopSensor();
  delete sensor;
}

// The sensor object for a command call, or null after logging why not.
SensorThread* SensorForCommand() {
  SensorThread* sensor = gSensorThread;
  if (sensor == nullptr) ALOGD("need to initialize sensor thread");
  return sensor;
}

// Java's float-to-int conversion: toward zero, NaN as 0, clamped to the int range.
int TruncateToInt(float value) {
  // NaN must be caught first: it compares false with both bounds and would reach the cast, which
  // is undefined for it.
  if (isnan(value)) return 0;
  // As a float this bound is 2147483648, the first value too big for an int. The next smaller
  // float is 2147483520, which the cast can hold.
  if (value >= 2147483647.0f) return 2147483647;
  // The result is written as a subtraction because 2147483648 does not fit an int literal, so
  // negating it would not give an int expression.
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(value);
}

}  // namespace

extern "C" {

// Only checks that the VM supports JNI 1.6. The -1 is no valid JNI version, so the VM refuses to
// load the library.
VTX_EXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved) {
  (void)reserved;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return -1;
  return JNI_VERSION_1_6;
}

// Returns 1 once Init has succeeded and StartSensor was called, 0 when Init failed. A repeated
// call reuses the published object rather than making a second one, and runs Init and StartSensor
// on it again.
VTX_EXPORT jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(JNIEnv* env,
                                                                              jobject) {
  ALOGD("SensorModule_nativeInit");
  std::lock_guard<std::mutex> hold(gLifecycleMutex);
  SensorThread* sensor = gSensorThread;
  if (sensor == nullptr) sensor = new SensorThread;
  if (sensor->Init(env) == 0) {
    // On a repeated init the object that failed is the published one, so the pointer is cleared
    // before the delete.
    gSensorThread = nullptr;
    delete sensor;
    return 0;
  }
  // A new object is published only after its Init succeeded; until then command calls still find
  // null and do nothing but log.
  gSensorThread = sensor;
  sensor->StartSensor();
  return 1;
}

// Works in any state: each of the two destroy steps returns at once when its object does not
// exist. Both run under one hold of the mutex, so no init can come between them.
VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroy(JNIEnv*,
                                                                                jobject) {
  ALOGD("SensorModule_nativeDestroy");
  std::lock_guard<std::mutex> hold(gLifecycleMutex);
  DestroyMouse();
  DestroySensor();
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmd(JNIEnv*, jobject,
                                                                                jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->SendCmd(cmd);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmdIF(JNIEnv*,
                                                                                  jobject,
                                                                                  jint cmd,
                                                                                  jfloat value) {
  SensorThread* sensor = SensorForCommand();
  // The fraction is dropped, not rounded: 2.9 is sent as 2 and -2.9 as -2.
  if (sensor != nullptr) sensor->SendCmd(cmd, TruncateToInt(value));
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeNVSendCmd(
    JNIEnv*, jobject, jint a, jint b, jint c) {
  // The log label is the one of nativeSendCmd, as in the report and test commands below, so a log
  // search for it finds all four kinds. Only the first of the three values is logged.
  ALOGD("SensorModule_nativeSendCmd [%d]", a);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->NVSendCmd(a, b, c);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(JNIEnv*,
                                                                                  jobject,
                                                                                  jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->ReportCmd(cmd);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativetestWriteCmd(JNIEnv*,
                                                                                     jobject,
                                                                                     jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->testWriteCmd(cmd);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(JNIEnv*,
                                                                                   jobject,
                                                                                   jint flag) {
  ALOGD("SensorModule_nativeUpdateData [%d]", flag);
  SensorThread* sensor = SensorForCommand();
  // Any non-zero flag counts as on, so 2 and -1 act like 1.
  if (sensor != nullptr) sensor->SetUpdateData(flag != 0);
}

// Follows the same steps as nativeInit. While a worker runs, Init returns 1 without binding again
// and StartMouse leaves that worker alone. The 1 stands for a successful Init; a thread that could
// not be launched is only logged by StartMouse.
VTX_EXPORT jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(JNIEnv* env,
                                                                                   jobject) {
  ALOGD("SensorModule_nativeInitMouse");
  std::lock_guard<std::mutex> hold(gLifecycleMutex);
  MouseThread* mouse = gMouseThread;
  if (mouse == nullptr) mouse = new MouseThread;
  if (mouse->Init(env) == 0) {
    ALOGD("MouseThread Init() failed");
    gMouseThread = nullptr;
    delete mouse;
    return 0;
  }
  gMouseThread = mouse;
  mouse->StartMouse();
  return 1;
}

// Stops the mouse only; the sensor object and its worker stay as they are.
VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroyMouse(JNIEnv*,
                                                                                     jobject) {
  ALOGD("SensorModule_nativeDestroyMouse");
  std::lock_guard<std::mutex> hold(gLifecycleMutex);
  DestroyMouse();
}

}  // extern "C"
