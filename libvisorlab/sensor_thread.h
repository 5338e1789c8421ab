// SensorThread: the sensor worker, its device "/dev/ovr0", command queue and Java callbacks.
#ifndef VISORLAB_SENSOR_THREAD_H
#define VISORLAB_SENSOR_THREAD_H

#include <android/sensor.h>
#include <jni.h>
#include <pthread.h>
#include <stdint.h>

#include <atomic>

#include "command_queue.h"
#include "reply_decode.h"
#include "report_decode.h"
#include "sensor_callbacks.h"
#include "worker_support.h"

constexpr int kDevPathSize = 32;

class SensorThread {
 public:
  SensorThread();
  ~SensorThread();
  SensorThread(const SensorThread&) = delete;
  SensorThread& operator=(const SensorThread&) = delete;

  int Init(JNIEnv* env);
  void StartSensor();
  void StopSensor();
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

  // Device access.
  bool CheckDevInfo();
  bool CheckVendor(const char* path);
  int OpenDevice(const char* path);
  void CloseDevice();
  int SetFeatureReport(uint8_t* buf, int len);
  int GetFeatureReport(uint8_t* buf, int len);
  int WriteCmd(int cmd, uint8_t* buf);
  void ReportCmd(int c);
  void testWriteCmd(int c);
  const char* DevPath() const { return mDevPath; }

 private:
  // Worker life.
  bool AttachAndBind();
  void FinishWorker();
  void DetachWorker();
  bool TakeWord(int* word);
  void EmptyQueue();
  void EmptyQueueUnlessRestarting();
  bool WorkerRunning();
  void SetWorkerPhase(WorkerPhase phase);
  void NoteReadError(int error);
  void NoteRequestError(int error);
  int RequestResult(int r);
  void AppendWords(const int32_t* words, int count);
  int SendFeatureFrame(uint8_t* buf, int len);

  // The working step and its commands.
  void WorkingStep();
  void NVWriteStep();
  void OffsetWriteStep();
  void ReportOffsetReadBack(int value);
  int WaitForInput();
  int ReadReport(int ready);

  // Dispatch of a classified report to Java.
  void HandleReport(int size);
  void HandleMessage(int msgType);
  bool CanCall(jmethodID method) const;
  void OnTrackerData(int size);
  void OnVersionInfo();
  void OnCalData();
  void OnCrossAxis();
  void OnTouchInfo();
  void OnFirmUpdate();
  void OnTouchPage(int msgType);
  void OnMagsensor();
  void OnProximity();
  void OnSerialNumber();
  void OnNV();
  void OnBIST();
  void OnOffsetRead();
  void OnAccel();
  void SendShorts(jmethodID method, const int16_t* values, int count);

  std::atomic<bool> mRunning;
  pthread_mutex_t mMutex;
  int32_t mState;
  JavaVM* mJavaVM;
  jclass mClass;
  // Read by Java threads (ReportCmd, testWriteCmd) while the worker opens
  // and closes the device; mProbeMutex keeps a close from coming between
  // their load and their system call, so they never reach a reused number.
  std::atomic<int32_t> mFd;
  pthread_mutex_t mProbeMutex;
  char mDevPath[kDevPathSize];
  std::atomic<bool> mUpdateData;
  bool mDeviceOpened;
  CommandQueue mCmdQueue;
  int16_t DeltaBuffer[kTouchBufferSize];
  int16_t ABSBuffer[kTouchBufferSize];

  // Decides "already started" even before the worker has opened the device;
  // the worker thread, and the references that keep the object.
  WorkerLife mLife;
  // A read or request failed because the device went away.
  std::atomic<bool> mDeviceLost;
  std::atomic<int> mLostError;
  JNIEnv* mEnv;
  jclass mStringClass;
  SensorCallbacks mCallbacks;
  uint8_t mBuffer[kReportSize];
  ASensorEvent mMagEvent;
};

// The worker thread's entry: runs the worker on the object, then lets go of it.
void* SensorThread_StartFn(void* arg);

#endif
