// The library's entry points: JNI_OnLoad and the native methods of SensorModule.
#include <jni.h>
#include <math.h>

#include <atomic>
#include <mutex>

#include "mouse_thread.h"
#include "sensor_thread.h"
#include "visorlab_log.h"
#include "vtx/export.h"
#include "worker_kind.h"

// The sensor object is published and taken under gSlotMutex, the mouse
// object under gLifecycleMutex; atomic so tests may look at them.
std::atomic<SensorThread*> gSensorThread{nullptr};
// These entry points read and write it only with gLifecycleMutex held; no command call uses it.
std::atomic<MouseThread*> gMouseThread{nullptr};

namespace {

// Held only for short steps (creating, Init and start, unpublishing), never
// while waiting for a worker: a worker's callback may itself make lifecycle
// calls. Java threads calling at once still see one object and one worker
// of each kind.
std::mutex gLifecycleMutex;
// Guards taking a reference to the published sensor object.
std::mutex gSlotMutex;

// How long a Java thread waits for a worker: nativeDestroy for the workers
// it stops (a device that never answers must not hold the application's
// main thread), a start for the worker a destroy left ending.
constexpr int kWorkerWaitMs = 1000;

// Unpublished first, so calls from now on see no object; the worker is
// stopped outside the lifecycle lock, and the object goes with its last
// reference (a worker destroyed from its own callback frees it itself).
void StopAndRelease(MouseThread* mouse, const timespec& deadline) {
  if (mouse == nullptr) return;
  mouse->StopMouse(deadline);
  mouse->Release();
}

void StopAndRelease(SensorThread* sensor, const timespec& deadline) {
  if (sensor == nullptr) return;
  sensor->StopSensor(deadline);
  sensor->Release();
}

// A destroyed object's worker may still be ending, with the node open, or
// a run may be in its last callback. A start from a Java thread waits for
// them a while rather than open the node a second time or report 1 before
// that stop. A worker thread (a callback) never waits: the new object's
// worker waits instead.
bool OldObjectsGone(WorkerKind* kind, const timespec& deadline) {
  return OnWorkerThread() || WaitForOldObjects(kind, deadline);
}

// nativeInit's result when another thread is in an older run's last
// callback: nothing was started.
constexpr jint kInitRefused = -1;

SensorThread* UnpublishSensor() {
  std::lock_guard<std::mutex> hold(gSlotMutex);
  SetPublished(SensorKind(), false);
  return gSensorThread.exchange(nullptr);
}

void PublishSensor(SensorThread* sensor) {
  std::lock_guard<std::mutex> hold(gSlotMutex);
  SetPublished(SensorKind(), true);
  gSensorThread = sensor;
}

// The mouse object is published and taken under gLifecycleMutex.
MouseThread* UnpublishMouse() {
  SetPublished(MouseKind(), false);
  return gMouseThread.exchange(nullptr);
}

void PublishMouse(MouseThread* mouse) {
  SetPublished(MouseKind(), true);
  gMouseThread = mouse;
}

// The sensor object for a command call, held until ReleaseForCommand, or
// null after logging why not: a destroy never frees it under the call.
SensorThread* SensorForCommand() {
  SensorThread* sensor = nullptr;
  {
    std::lock_guard<std::mutex> hold(gSlotMutex);
    sensor = gSensorThread;
    if (sensor != nullptr) sensor->Retain();
  }
  if (sensor == nullptr) ALOGD("need to initialize sensor thread");
  return sensor;
}

void ReleaseForCommand(SensorThread* sensor) {
  if (sensor != nullptr) sensor->Release();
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

// Init and start on the published object, made if there is none: 1, or 0
// with the object destroyed when Init fails, or kInitRefused.
jint InitAndStartSensor(JNIEnv* env) {
  SensorThread* failed = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLifecycleMutex);
    SensorThread* sensor = gSensorThread;
    if (sensor == nullptr) {
      sensor = new SensorThread;  // its one reference is the slot's
      PublishSensor(sensor);
    }
    if (sensor->Init(env) != 0) return sensor->StartSensor() ? 1 : kInitRefused;
    failed = UnpublishSensor();
  }
  StopAndRelease(failed, DeadlineAfterMs(kWorkerWaitMs));
  return 0;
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

VTX_EXPORT jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(JNIEnv* env,
                                                                              jobject) {
  ALOGD("SensorModule_nativeInit");
  const timespec deadline = DeadlineAfterMs(kWorkerWaitMs);
  jint result = kInitRefused;
  // A Java thread refused waits for that last callback and tries again.
  while (result == kInitRefused && OldObjectsGone(SensorKind(), deadline)) {
    result = InitAndStartSensor(env);
    if (OnWorkerThread()) break;
  }
  if (result != kInitRefused) return result;
  ALOGI("SensorModule_nativeInit - the last sensor worker has not ended");
  return 0;
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroy(JNIEnv*,
                                                                                jobject) {
  ALOGD("SensorModule_nativeDestroy");
  const timespec deadline = DeadlineAfterMs(kWorkerWaitMs);  // for both workers
  MouseThread* mouse = nullptr;
  SensorThread* sensor = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLifecycleMutex);
    mouse = UnpublishMouse();
    sensor = UnpublishSensor();
  }
  StopAndRelease(mouse, deadline);
  StopAndRelease(sensor, deadline);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmd(JNIEnv*, jobject,
                                                                                jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->SendCmd(cmd);
  ReleaseForCommand(sensor);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmdIF(JNIEnv*,
                                                                                  jobject,
                                                                                  jint cmd,
                                                                                  jfloat value) {
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->SendCmd(cmd, TruncateToInt(value));
  ReleaseForCommand(sensor);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeNVSendCmd(
    JNIEnv*, jobject, jint a, jint b, jint c) {
  ALOGD("SensorModule_nativeSendCmd [%d]", a);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->NVSendCmd(a, b, c);
  ReleaseForCommand(sensor);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(JNIEnv*,
                                                                                  jobject,
                                                                                  jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->ReportCmd(cmd);
  ReleaseForCommand(sensor);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativetestWriteCmd(JNIEnv*,
                                                                                     jobject,
                                                                                     jint cmd) {
  ALOGD("SensorModule_nativeSendCmd [%d]", cmd);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->testWriteCmd(cmd);
  ReleaseForCommand(sensor);
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(JNIEnv*,
                                                                                   jobject,
                                                                                   jint flag) {
  ALOGD("SensorModule_nativeUpdateData [%d]", flag);
  SensorThread* sensor = SensorForCommand();
  if (sensor != nullptr) sensor->SetUpdateData(flag != 0);
  ReleaseForCommand(sensor);
}

VTX_EXPORT jint Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(JNIEnv* env,
                                                                                   jobject) {
  ALOGD("SensorModule_nativeInitMouse");
  if (!OldObjectsGone(MouseKind(), DeadlineAfterMs(kWorkerWaitMs))) {
    ALOGI("SensorModule_nativeInitMouse - the last mouse worker has not ended");
    return 0;
  }
  MouseThread* failed = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLifecycleMutex);
    MouseThread* mouse = gMouseThread;
    if (mouse == nullptr) {
      mouse = new MouseThread;  // its one reference is the slot's
      PublishMouse(mouse);
    }
    if (mouse->Init(env) != 0) {
      mouse->StartMouse();
      return 1;
    }
    ALOGD("MouseThread Init() failed");
    failed = UnpublishMouse();
  }
  StopAndRelease(failed, DeadlineAfterMs(kWorkerWaitMs));
  return 0;
}

VTX_EXPORT void Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroyMouse(JNIEnv*,
                                                                                     jobject) {
  ALOGD("SensorModule_nativeDestroyMouse");
  MouseThread* mouse = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLifecycleMutex);
    mouse = UnpublishMouse();
  }
  StopAndRelease(mouse, DeadlineAfterMs(kWorkerWaitMs));
}

}  // extern "C"
