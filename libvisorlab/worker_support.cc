// Both workers' Java class, attach, and the life of their thread and object.
#include "worker_support.h"

#include "visorlab_log.h"
#include "worker_kind.h"

namespace {

constexpr const char* kSensorModuleClass = "com/trivolt/android/app/visorlab/SensorModule";

// Set on the library's worker threads. A lifecycle call from one of them
// (a callback) never waits for a worker: the other worker may at that moment
// be in a callback waiting for this one.
thread_local bool tOnWorkerThread = false;

bool IsWorker(const WorkerLife* life) {
  return life->threadKnown && pthread_equal(life->thread, pthread_self());
}

}  // namespace

jclass BindSensorModuleClass(JNIEnv* env, jclass old) {
  jclass cls = env->FindClass(kSensorModuleClass);
  if (cls == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  jclass global = old != nullptr ? old : static_cast<jclass>(env->NewGlobalRef(cls));
  env->DeleteLocalRef(cls);
  return global;
}

void ReleaseSensorModuleClass(JavaVM* vm, jclass cls) {
  if (cls == nullptr || vm == nullptr) return;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
    env->DeleteGlobalRef(cls);
    return;
  }
  // The last holder is a worker thread the VM does not know (it never
  // attached, or has detached): it attaches for the release, as a leaked
  // global reference stays for the life of the process.
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    ALOGI("ReleaseSensorModuleClass() - cannot attach, the class reference stays");
    return;
  }
  env->DeleteGlobalRef(cls);
  vm->DetachCurrentThread();
}

JNIEnv* AttachWorker(JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

void WorkerLifeInit(WorkerLife* life) {
  life->phase = kWorkerIdle;
  life->restart = false;
  life->stopped = false;
  life->threadKnown = false;
  life->thread = pthread_t();
  life->run = 0;
  life->nextRun = 0;
  InitMonotonicCondition(&life->ended);
  life->refs = 1;
}

void WorkerLifeDestroy(WorkerLife* life) { pthread_cond_destroy(&life->ended); }

void RetainObject(WorkerLife* life) { life->refs.fetch_add(1, std::memory_order_relaxed); }

bool ReleaseObject(WorkerLife* life) {
  return life->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

WorkerPhase ReadWorkerPhase(pthread_mutex_t* mutex, const WorkerLife* life) {
  pthread_mutex_lock(mutex);
  WorkerPhase value = life->phase;
  pthread_mutex_unlock(mutex);
  return value;
}

void WriteWorkerPhase(pthread_mutex_t* mutex, WorkerLife* life, WorkerPhase value) {
  pthread_mutex_lock(mutex);
  life->phase = value;
  pthread_mutex_unlock(mutex);
}

StartClaim ClaimWorker(pthread_mutex_t* mutex, WorkerLife* life, WorkerKind* kind,
                       int32_t* state, std::atomic<bool>* running) {
  pthread_mutex_lock(mutex);
  StartClaim claim = kStartAlready;
  if (life->phase == kWorkerIdle) {
    claim = kStartNew;
  } else if (life->phase == kWorkerEnding && !life->restart && !life->stopped) {
    claim = kStartAfterEnding;
  }
  unsigned run = 0;
  if (claim != kStartAlready && !ClaimRun(kind, &run)) claim = kStartRefused;
  if (claim == kStartNew) {
    life->run = run;
    life->phase = kWorkerRunning;
    life->threadKnown = false;
    *state = kRequestAttach;
    // Set here, not by the worker, so a stop that comes before the
    // worker's first pass is not undone.
    *running = true;
  } else if (claim == kStartAfterEnding) {
    life->nextRun = run;
    life->restart = true;
  }
  pthread_mutex_unlock(mutex);
  return claim;
}

bool WorkerStillRunning(pthread_mutex_t* mutex, const WorkerLife* life) {
  pthread_mutex_lock(mutex);
  bool running = life->phase == kWorkerRunning || life->restart;
  pthread_mutex_unlock(mutex);
  return running;
}

bool LaunchWorker(pthread_mutex_t* mutex, WorkerLife* life, void* (*fn)(void*), void* arg) {
  RetainObject(life);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, fn, arg) == 0) {
    pthread_detach(thread);
    return true;
  }
  ReleaseObject(life);  // the caller still holds one
  pthread_mutex_lock(mutex);
  life->phase = kWorkerIdle;
  pthread_cond_broadcast(&life->ended);
  pthread_mutex_unlock(mutex);
  return false;
}

StopResult StopWorker(pthread_mutex_t* mutex, WorkerLife* life, int32_t* state,
                      std::atomic<bool>* running, const timespec& deadline) {
  pthread_mutex_lock(mutex);
  life->stopped = true;
  life->restart = false;
  *running = false;
  if (life->phase != kWorkerIdle) *state = kRequestStop;
  bool mayWait = !tOnWorkerThread && !IsWorker(life);
  bool inTime = true;
  while (mayWait && inTime && life->phase != kWorkerIdle) {
    inTime = pthread_cond_timedwait(&life->ended, mutex, &deadline) == 0;
  }
  StopResult result = kStopEnded;
  if (life->phase != kWorkerIdle) result = mayWait ? kStopLate : kStopAsked;
  pthread_mutex_unlock(mutex);
  return result;
}

bool OnWorkerThread() { return tOnWorkerThread; }

void WorkerBegins(pthread_mutex_t* mutex, WorkerLife* life) {
  tOnWorkerThread = true;
  pthread_mutex_lock(mutex);
  life->thread = pthread_self();
  life->threadKnown = true;
  pthread_mutex_unlock(mutex);
}

bool RestartPending(pthread_mutex_t* mutex, const WorkerLife* life) {
  pthread_mutex_lock(mutex);
  bool pending = life->restart;
  pthread_mutex_unlock(mutex);
  return pending;
}

bool StopRequested(pthread_mutex_t* mutex, const WorkerLife* life) {
  pthread_mutex_lock(mutex);
  bool stopped = life->stopped;
  pthread_mutex_unlock(mutex);
  return stopped;
}

bool WorkerRestarts(pthread_mutex_t* mutex, WorkerLife* life, int32_t* state,
                    std::atomic<bool>* running) {
  pthread_mutex_lock(mutex);
  bool again = life->restart && !life->stopped;
  life->restart = false;
  if (again) {
    life->run = life->nextRun;
    life->phase = kWorkerRunning;
    *state = kRequestAttach;
    *running = true;
  }
  pthread_mutex_unlock(mutex);
  return again;
}

bool WorkerEnds(pthread_mutex_t* mutex, WorkerLife* life) {
  pthread_mutex_lock(mutex);
  life->phase = kWorkerIdle;
  life->threadKnown = false;
  pthread_cond_broadcast(&life->ended);
  pthread_mutex_unlock(mutex);
  // Dropped only after the worker's last touch of the object: a holder that
  // never takes the mutex again (a command call, a destroy from a callback)
  // may free it the moment the reference goes.
  return ReleaseObject(life);
}

bool RunWorkerThread(pthread_mutex_t* mutex, WorkerLife* life, WorkerKind* kind, int32_t* state,
                     std::atomic<bool>* running, void (*run)(void*), void* object,
                     const char* skipped) {
  WorkerBegins(mutex, life);
  do {
    if (WaitForTurn(kind, running)) {
      run(object);
    } else {
      ALOGD("%s", skipped);
    }
  } while (WorkerRestarts(mutex, life, state, running));
  return WorkerEnds(mutex, life);
}
