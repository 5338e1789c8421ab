// SensorThread's life cycle and its command queue.
#include "sensor_thread.h"

#include <string.h>

#include "visorlab_log.h"
#include "worker_support.h"

SensorThread::SensorThread()
    : mRunning(false),
      mState(kRequestNone),
      mJavaVM(nullptr),
      mClass(nullptr),
      mFd(-1),
      mDevPath(),
      mUpdateData(false),
      mDeviceOpened(false),
      mCmdQueue(),
      DeltaBuffer(),
      ABSBuffer(),
      mLife(),
      mDeviceLost(false),
      mLostError(0),
      mEnv(nullptr),
      mStringClass(nullptr),
      mCallbacks(),
      mBuffer(),
      mMagEvent() {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_mutex_init(&mProbeMutex, nullptr);
  WorkerLifeInit(&mLife);
}

// Runs when the last reference goes: no worker and no native call uses the
// object any more.
SensorThread::~SensorThread() {
  CloseDevice();
  pthread_mutex_destroy(&mMutex);
  pthread_mutex_destroy(&mProbeMutex);
  WorkerLifeDestroy(&mLife);
  CommandQueueFree(&mCmdQueue);
  ReleaseSensorModuleClass(mJavaVM, mClass);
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
  if (!CheckDevInfo()) return 0;
  EmptyQueue();
  ALOGD("Init() - init success");
  return 1;
}

void SensorThread::StartSensor() {
  StartClaim claim = ClaimWorker(&mMutex, &mLife, &mState, &mRunning);
  if (claim == kStartAlready) {
    ALOGD("StartSensor() - already started");
    return;
  }
  // The ending worker opens the device again once its last callback and
  // clean-up are over.
  if (claim == kStartAfterEnding) return;
  if (!LaunchWorker(&mMutex, &mLife, SensorThread_StartFn, this)) {
    ALOGI("StartSensor() - failed to start the worker");
    mRunning = false;
  }
}

// From a worker thread (a callback) this only asks the worker to stop: it
// finishes its step, makes its last callback and cleans up itself.
void SensorThread::StopSensor() {
  if (!StopWorker(&mMutex, &mLife, &mState, &mRunning)) return;
  CloseDevice();
  EmptyQueue();
}

bool SensorThread::WorkerRunning() { return WorkerStillRunning(&mMutex, &mLife); }

void SensorThread::SetWorkerPhase(WorkerPhase phase) { WriteWorkerPhase(&mMutex, &mLife, phase); }

void SensorThread::SendCmd(int c) {
  const int32_t words[] = {c};
  AppendWords(words, 1);
  ALOGD("SensorThread::SendCmd(%d)", c);
}

void SensorThread::SendCmd(int c, int v) {
  ALOGD("SensorThread::SendCmd(%d, %d)", c, v);
  const int32_t words[] = {c, v};
  AppendWords(words, 2);
}

void SensorThread::NVSendCmd(int a, int b, int c) {
  ALOGD("SensorThread::SendCmd(%d, %d, %d)", a, b, c);
  const int32_t words[] = {a, b, c};
  AppendWords(words, 3);
}

// A command and its data words go in together, so no other thread's words
// come between them.
void SensorThread::AppendWords(const int32_t* words, int count) {
  pthread_mutex_lock(&mMutex);
  int result = CommandQueuePushAll(&mCmdQueue, words, static_cast<size_t>(count));
  pthread_mutex_unlock(&mMutex);
  if (result != 0) ALOGI("SensorThread::SendCmd() - queue full, command %d dropped", words[0]);
}

bool SensorThread::TakeWord(int* word) {
  pthread_mutex_lock(&mMutex);
  int32_t taken = 0;
  bool found = CommandQueuePop(&mCmdQueue, &taken);
  pthread_mutex_unlock(&mMutex);
  if (found) *word = taken;
  return found;
}

int SensorThread::getCmd() {
  int word = -1;
  return TakeWord(&word) ? word : -1;
}

void SensorThread::EmptyQueue() {
  pthread_mutex_lock(&mMutex);
  CommandQueueClear(&mCmdQueue);
  pthread_mutex_unlock(&mMutex);
}

// Commands queued after a restarting nativeInit are the next run's.
void SensorThread::EmptyQueueUnlessRestarting() {
  pthread_mutex_lock(&mMutex);
  if (!mLife.restart) CommandQueueClear(&mCmdQueue);
  pthread_mutex_unlock(&mMutex);
}

void* SensorThread_StartFn(void* arg) {
  SensorThread* sensor = static_cast<SensorThread*>(arg);
  sensor->RunWorker();
  return nullptr;
}
