// SensorThread's life cycle, its command queue and the worker's outer loop.
#include "sensor_thread.h"

#include <string.h>

#include "java_values.h"
#include "visorlab_log.h"
#include "worker_kind.h"

SensorThread::SensorThread()
    : mRunning(false),
      mState(kRequestNone),
      mJavaVM(nullptr),
      mClass(nullptr),
      mUpdateData(false),
      mCmdQueue(),
      mLife(),
      mJava(),
      mReports() {
  pthread_mutex_init(&mMutex, nullptr);
  SensorDeviceInit(&mDevice);
  WorkerLifeInit(&mLife);
  ObjectBorn(SensorKind());
}

// Runs when the last reference goes: no worker and no native call uses the
// object any more.
SensorThread::~SensorThread() {
  SensorDeviceDestroy(&mDevice);
  pthread_mutex_destroy(&mMutex);
  WorkerLifeDestroy(&mLife);
  CommandQueueFree(&mCmdQueue);
  ReleaseSensorModuleClass(mJavaVM, mClass);
  ObjectGone(SensorKind());
}

void SensorThread::Retain() { RetainObject(&mLife); }

void SensorThread::Release() {
  if (ReleaseObject(&mLife)) delete this;
}

int SensorThread::Init(JNIEnv* env) {
  if (WorkerRunning()) {
    ALOGD("Init() - already initialized");
    return 1;
  }
  // Written once: an ending worker may still use the VM and the class.
  if (mJavaVM == nullptr) env->GetJavaVM(&mJavaVM);
  jclass cls = BindSensorModuleClass(env, mClass);
  if (cls == nullptr) {
    ALOGI("Init() - failed to find class");
    return 0;
  }
  if (mClass == nullptr) mClass = cls;
  if (!CheckDevInfo(&mDevice)) return 0;
  EmptyQueuedWords(Queue());
  ALOGD("Init() - init success");
  return 1;
}

bool SensorThread::StartSensor() {
  StartClaim claim = ClaimWorker(&mMutex, &mLife, SensorKind(), &mState, &mRunning);
  if (claim == kStartRefused) return false;
  if (claim == kStartAlready) {
    ALOGD("StartSensor() - already started");
    return true;
  }
  // The ending worker opens the device again once its last callback and
  // clean-up are over.
  if (claim == kStartAfterEnding) return true;
  if (!LaunchWorker(&mMutex, &mLife, SensorThread_StartFn, this)) {
    ALOGI("StartSensor() - failed to start the worker");
    mRunning = false;
  }
  return true;
}

// From a worker thread (a callback) this only asks the worker to stop: it
// finishes its step, makes its last callback and cleans up itself; so does
// a worker that has not ended by the deadline.
void SensorThread::StopSensor(const timespec& deadline) {
  StopResult result = StopWorker(&mMutex, &mLife, &mState, &mRunning, deadline);
  if (result == kStopLate) ALOGI("StopSensor() - the worker has not ended, it ends by itself");
  if (result != kStopEnded) return;
  CloseDevice(&mDevice);
  EmptyQueuedWords(Queue());
}

bool SensorThread::WorkerRunning() { return WorkerStillRunning(&mMutex, &mLife); }

void SensorThread::SetWorkerPhase(WorkerPhase phase) { WriteWorkerPhase(&mMutex, &mLife, phase); }

WorkerQueue SensorThread::Queue() { return WorkerQueue{&mMutex, &mCmdQueue}; }

SensorStep SensorThread::Step() {
  return SensorStep{&mDevice, Queue(), &mJava, &mReports, &mUpdateData};
}

void SensorThread::SendCmd(int c) {
  const int32_t words[] = {c};
  QueueWords(Queue(), words, 1);
  ALOGD("SensorThread::SendCmd(%d)", c);
}

void SensorThread::SendCmd(int c, int v) {
  ALOGD("SensorThread::SendCmd(%d, %d)", c, v);
  const int32_t words[] = {c, v};
  QueueWords(Queue(), words, 2);
}

void SensorThread::NVSendCmd(int a, int b, int c) {
  ALOGD("SensorThread::SendCmd(%d, %d, %d)", a, b, c);
  const int32_t words[] = {a, b, c};
  QueueWords(Queue(), words, 3);
}

int SensorThread::getCmd() {
  int word = -1;
  return TakeQueuedWord(Queue(), &word) ? word : -1;
}

void SensorThread::ReportCmd(int c) { ::ReportCmd(&mDevice, c); }

void SensorThread::testWriteCmd(int c) { ::testWriteCmd(&mDevice, c); }

// Commands queued after a restarting nativeInit are the next run's.
void SensorThread::EmptyQueueUnlessRestarting() {
  pthread_mutex_lock(&mMutex);
  if (!mLife.restart) CommandQueueClear(&mCmdQueue);
  pthread_mutex_unlock(&mMutex);
}

void SensorThread::RunWorker() {
  auto run = [](void* object) { static_cast<SensorThread*>(object)->OnSensorEvent(); };
  if (RunWorkerThread(&mMutex, &mLife, SensorKind(), &mState, &mRunning, run, this,
                      "OnSensorEvent() - stopped before the last worker had ended")) {
    delete this;
  }
}

void SensorThread::OnSensorEvent() {
  if (OpenSensorNode(&mDevice) < 0) {
    ALOGI("OnSensorEvent() invalid handler");
    CloseDevice(&mDevice);
    return;
  }
  while (mRunning) {
    pthread_mutex_lock(&mMutex);
    int state = mState;
    pthread_mutex_unlock(&mMutex);
    if (state == kRequestAttach) {
      if (!AttachAndBind()) break;
    } else if (state == kRequestStop) {
      break;
    } else {
      RunWorkingStep(Step());
      if (mDevice.lost) {
        int error = mDevice.lostError;
        ALOGI("OnSensorEvent() device lost [%d] %s", error, strerror(error));
        break;
      }
    }
    pthread_mutex_lock(&mMutex);
    mState = kRequestNone;
    pthread_mutex_unlock(&mMutex);
  }
  FinishWorker();
}

bool SensorThread::AttachAndBind() {
  JNIEnv* env = AttachWorker(mJavaVM);
  if (env == nullptr) {
    ALOGI("OnSensorEvent() failed to get env");
    return false;
  }
  mJava.env = env;
  mJava.cls = mClass;
  mJava.stringClass = env->FindClass("java/lang/String");
  if (mJava.stringClass == nullptr) env->ExceptionClear();
  return BindSensorCallbacks(env, mClass, &mJava.callbacks);
}

void SensorThread::FinishWorker() {
  mRunning = false;
  // Java may react to the state callback with nativeInit at once.
  SetWorkerPhase(kWorkerEnding);
  if (CanCall(mJava, mJava.callbacks.jMethodState)) {
    AnnounceStop();
  } else {
    ALOGD("OnSensorEvent() - call State failed");
  }
  EmptyQueueUnlessRestarting();
  CloseDevice(&mDevice);
  DetachWorker();
  mJava.callbacks = SensorCallbacks{};
}

// A start reported to Java since this run began its end (from another
// thread, which may not wait for it) has the sensor running: the stop would
// contradict it.
void SensorThread::AnnounceStop() {
  if (!BeginStopAnnouncement(SensorKind(), mLife.run)) {
    ALOGD("OnSensorEvent() - started again, no State call");
    return;
  }
  CallJavaStatic(mJava.env, mClass, mJava.callbacks.jMethodState, 1);
  EndStopAnnouncement(SensorKind());
}

void SensorThread::DetachWorker() {
  JNIEnv* env = mJava.env;
  if (env == nullptr) return;
  DeleteJavaLocal(env, mJava.stringClass);
  mJava.stringClass = nullptr;
  // A destroyed object may be freed on this thread once it is detached,
  // where the class reference could no longer be released.
  if (StopRequested(&mMutex, &mLife) && mClass != nullptr) {
    env->DeleteGlobalRef(mClass);
    mClass = nullptr;
  }
  mJava.env = nullptr;
  mJava.cls = nullptr;
  mJavaVM->DetachCurrentThread();
}

void* SensorThread_StartFn(void* arg) {
  SensorThread* sensor = static_cast<SensorThread*>(arg);
  sensor->RunWorker();
  return nullptr;
}
