// SensorThread: the sensor worker, its device "/dev/ovr0", command queue and Java callbacks.
#ifndef VISORLAB_SENSOR_THREAD_H
#define VISORLAB_SENSOR_THREAD_H

#include <jni.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

#include "command_queue.h"
#include "report_dispatch.h"
#include "sensor_callbacks.h"
#include "sensor_device.h"
#include "worker_queue.h"
#include "worker_support.h"
#include "working_step.h"

class SensorThread {
 public:
  SensorThread();
  ~SensorThread();
  SensorThread(const SensorThread&) = delete;
  SensorThread& operator=(const SensorThread&) = delete;

  int Init(JNIEnv* env);
  // false when it was refused: another thread is in an older run's last
  // callback, which a start reported now would precede.
  bool StartSensor();
  // Waits for the worker until deadline at most (Java threads only).
  void StopSensor(const timespec& deadline);
  // References: the global slot, each native call using the object, the
  // worker. Release drops one; the last deletes the object.
  void Retain();
  void Release();
  // The worker thread's body: OnSensorEvent, again after a restart.
  void RunWorker();

  void SendCmd(int c);
  void SendCmd(int c, int v);
  void NVSendCmd(int a, int b, int c);
  int getCmd();
  void SetUpdateData(bool update) { mUpdateData = update; }

  void OnSensorEvent();

  // The probes Java sends straight to the device.
  void ReportCmd(int c);
  void testWriteCmd(int c);

 private:
  bool AttachAndBind();
  void FinishWorker();
  void AnnounceStop();
  void DetachWorker();
  void EmptyQueueUnlessRestarting();
  bool WorkerRunning();
  void SetWorkerPhase(WorkerPhase phase);
  WorkerQueue Queue();
  SensorStep Step();

  std::atomic<bool> mRunning;
  pthread_mutex_t mMutex;
  int32_t mState;
  JavaVM* mJavaVM;
  jclass mClass;
  // The descriptor, the path CheckDevInfo found, and whether it is open.
  SensorDevice mDevice;
  std::atomic<bool> mUpdateData;
  CommandQueue mCmdQueue;

  // Decides "already started" even before the worker has opened the device;
  // the worker thread, and the references that keep the object.
  WorkerLife mLife;
  // The worker's Java side (its environment, String class, bound callbacks)
  // and what its steps keep between them (buffer, touch pages, magnetometer).
  SensorJava mJava;
  SensorReports mReports;
};

// The worker thread's entry: runs the worker on the object, then lets go of it.
void* SensorThread_StartFn(void* arg);

#endif
