// MouseThread: the worker that passes the pointing device's reports from "/dev/hidraw1" to Java.
#ifndef VISORLAB_MOUSE_THREAD_H
#define VISORLAB_MOUSE_THREAD_H

#include <jni.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

#include "mouse_pass.h"
#include "worker_support.h"

class MouseThread {
 public:
  MouseThread();
  ~MouseThread();
  MouseThread(const MouseThread&) = delete;
  MouseThread& operator=(const MouseThread&) = delete;

  int Init(JNIEnv* env);
  void StartMouse();
  // Waits for the worker until deadline at most (Java threads only).
  void StopMouse(const timespec& deadline);
  int OpenDevice(const char* path);
  void CloseDevice();
  void OnMouseEvent();
  // References: the global slot and the worker. Release drops one; the
  // last deletes the object.
  void Retain();
  void Release();
  void RunWorker();

 private:
  bool RunPass(int32_t state);
  bool AttachAndBind();
  void DetachWorker();
  bool WorkerRunning();

  pthread_mutex_t mMutex;
  int32_t mState;
  JavaVM* mJavaVM;
  jclass mClass;
  std::atomic<int32_t> mFd;
  std::atomic<bool> mRunning;

  // Decides "already started" even before the worker has opened the device;
  // the worker thread, and the references that keep the object.
  WorkerLife mLife;
  // The worker's environment and bound onMouseDataReceived, its report.
  MouseJava mJava;
  uint8_t mReport[kMouseReportSize];
};

// The worker thread's entry: runs the worker on the object, then lets go of it.
void* MouseThread_StartFn(void* arg);

#endif
