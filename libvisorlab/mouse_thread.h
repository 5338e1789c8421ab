// MouseThread: the worker that passes the pointing device's reports from "/dev/hidraw1" to Java.
#ifndef VISORLAB_MOUSE_THREAD_H
#define VISORLAB_MOUSE_THREAD_H

#include <jni.h>
#include <pthread.h>
#include <stdint.h>

#include <atomic>

#include "worker_request.h"

constexpr int kMouseReportSize = 4;

class MouseThread {
 public:
  MouseThread();
  ~MouseThread();
  MouseThread(const MouseThread&) = delete;
  MouseThread& operator=(const MouseThread&) = delete;

  int Init(JNIEnv* env);
  void StartMouse();
  void StopMouse();
  int OpenDevice(const char* path);
  void CloseDevice();
  void OnMouseEvent();

 private:
  bool RunPass();
  bool AttachAndBind();
  void EchoReport();
  void JoinWorker();
  bool WorkerRunning();
  void SetWorkerPhase(WorkerPhase phase);

  pthread_t mThread;
  pthread_mutex_t mMutex;
  int32_t mState;
  JavaVM* mJavaVM;
  jclass mClass;
  std::atomic<int32_t> mFd;
  std::atomic<bool> mRunning;

  // Decides "already started" even before the worker has opened the device.
  // Its own mutex: the worker holds mMutex for whole passes, and Java must
  // not wait for them to learn whether a worker runs.
  pthread_mutex_t mPhaseMutex;
  WorkerPhase mWorkerPhase;
  bool mThreadJoinable;
  JNIEnv* mEnv;
  jmethodID mMethodMouseData;
  uint8_t mReport[kMouseReportSize];
};

void* MouseThread_StartFn(void* arg);

#endif
