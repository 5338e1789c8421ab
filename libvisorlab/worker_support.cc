// Both workers' Java class, attach and thread life.
#include "worker_support.h"

namespace {

constexpr const char* kSensorModuleClass = "com/trivolt/android/app/visorlab/SensorModule";

}  // namespace

jclass BindSensorModuleClass(JNIEnv* env, jclass old) {
  jclass cls = env->FindClass(kSensorModuleClass);
  if (cls == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  if (old != nullptr) env->DeleteGlobalRef(old);
  jclass global = static_cast<jclass>(env->NewGlobalRef(cls));
  env->DeleteLocalRef(cls);
  return global;
}

void ReleaseSensorModuleClass(JavaVM* vm, jclass cls) {
  JNIEnv* env = nullptr;
  if (cls != nullptr && vm != nullptr &&
      vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
    env->DeleteGlobalRef(cls);
  }
}

JNIEnv* AttachWorker(JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

WorkerPhase ReadWorkerPhase(pthread_mutex_t* mutex, const WorkerPhase* phase) {
  pthread_mutex_lock(mutex);
  WorkerPhase value = *phase;
  pthread_mutex_unlock(mutex);
  return value;
}

void WriteWorkerPhase(pthread_mutex_t* mutex, WorkerPhase* phase, WorkerPhase value) {
  pthread_mutex_lock(mutex);
  *phase = value;
  pthread_mutex_unlock(mutex);
}

void JoinWorkerThread(pthread_t thread, bool* joinable) {
  if (!*joinable) return;
  pthread_join(thread, nullptr);
  *joinable = false;
}

bool ClaimWorker(pthread_mutex_t* mutex, WorkerPhase* phase, int32_t* state) {
  pthread_mutex_lock(mutex);
  bool claimed = *phase == kWorkerIdle;
  if (claimed) {
    *phase = kWorkerRunning;
    *state = kRequestAttach;
  }
  pthread_mutex_unlock(mutex);
  return claimed;
}

bool LaunchWorker(pthread_t* thread, bool* joinable, void* (*fn)(void*), void* arg) {
  JoinWorkerThread(*thread, joinable);
  if (pthread_create(thread, nullptr, fn, arg) != 0) return false;
  *joinable = true;
  return true;
}

void StopWorker(pthread_mutex_t* mutex, int32_t* state, pthread_t thread, bool* joinable) {
  if (!*joinable) return;
  pthread_mutex_lock(mutex);
  *state = kRequestStop;
  pthread_mutex_unlock(mutex);
  JoinWorkerThread(thread, joinable);
}

bool WorkerStillRunning(pthread_mutex_t* mutex, WorkerPhase* phase, pthread_t thread,
                        bool* joinable) {
  WorkerPhase value = ReadWorkerPhase(mutex, phase);
  if (value == kWorkerEnding && *joinable && !pthread_equal(thread, pthread_self())) {
    JoinWorkerThread(thread, joinable);
    value = kWorkerIdle;
  }
  return value != kWorkerIdle;
}
