// SensorThread's life cycle and its command queue.
#include "sensor_thread.h"

#include <string.h>

#include "visorlab_log.h"
#include "worker_support.h"

SensorThread::SensorThread()
    : mRunning(false),
      mThread(),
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
      mWorkerPhase(kWorkerIdle),
      mThreadJoinable(false),
      mDeviceLost(false),
      mLostError(0),
      mEnv(nullptr),
      mStringClass(nullptr),
      mCallbacks(),
      mBuffer(),
      mMagEvent() {
  pthread_mutex_init(&mMutex, nullptr);
}

SensorThread::~SensorThread() {
  // A worker that ended by itself is still to be joined.
  mRunning = false;
  JoinWorker();
  pthread_mutex_destroy(&mMutex);
  CloseDevice();
  CommandQueueFree(&mCmdQueue);
  ReleaseSensorModuleClass(mJavaVM, mClass);
}

int SensorThread::Init(JNIEnv* env) {
  if (WorkerRunning()) {
    ALOGD("Init() - already initialized");
    return 1;
  }
  env->GetJavaVM(&mJavaVM);
  // A new Init after a worker ended by itself replaces the old reference.
  jclass cls = BindSensorModuleClass(env, mClass);
  if (cls == nullptr) {
    ALOGI("Init() - failed to find class");
    return 0;
  }
  mClass = cls;
  if (!CheckDevInfo()) return 0;
  EmptyQueue();
  ALOGD("Init() - init success");
  return 1;
}

void SensorThread::StartSensor() {
  if (!ClaimWorker(&mMutex, &mWorkerPhase, &mState)) {
    ALOGD("StartSensor() - already started");
    return;
  }
  mRunning = true;
  if (!LaunchWorker(&mThread, &mThreadJoinable, SensorThread_StartFn, this)) {
    ALOGI("StartSensor() - failed to start the worker");
    mRunning = false;
    SetWorkerPhase(kWorkerIdle);
  }
}

void SensorThread::StopSensor() {
  mRunning = false;
  StopWorker(&mMutex, &mState, mThread, &mThreadJoinable);
  CloseDevice();
  EmptyQueue();
}

bool SensorThread::WorkerRunning() {
  return WorkerStillRunning(&mMutex, &mWorkerPhase, mThread, &mThreadJoinable);
}

void SensorThread::SetWorkerPhase(WorkerPhase phase) {
  WriteWorkerPhase(&mMutex, &mWorkerPhase, phase);
}

void SensorThread::JoinWorker() { JoinWorkerThread(mThread, &mThreadJoinable); }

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

void* SensorThread_StartFn(void* arg) {
  static_cast<SensorThread*>(arg)->OnSensorEvent();
  return nullptr;
}
