// The sensor worker's outer loop: open, attach and bind, working steps, stop.
#include <string.h>

#include "java_values.h"
#include "sensor_thread.h"
#include "visorlab_log.h"
#include "worker_support.h"

void SensorThread::OnSensorEvent() {
  mDeviceLost = false;
  mFd = OpenDevice(mDevPath);
  if (mFd < 0) {
    ALOGI("OnSensorEvent() invalid handler");
    CloseDevice();
    SetWorkerPhase(kWorkerIdle);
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
      WorkingStep();
      if (mDeviceLost) {
        int error = mLostError;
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
  mEnv = env;
  mStringClass = env->FindClass("java/lang/String");
  if (mStringClass == nullptr) env->ExceptionClear();
  return BindSensorCallbacks(env, mClass, &mCallbacks);
}

void SensorThread::FinishWorker() {
  mRunning = false;
  // Java may react to the state callback with nativeInit at once.
  SetWorkerPhase(kWorkerEnding);
  if (mEnv != nullptr && mCallbacks.jMethodState != nullptr) {
    CallJavaStatic(mEnv, mClass, mCallbacks.jMethodState, 1);
  } else {
    ALOGD("OnSensorEvent() - call State failed");
  }
  EmptyQueue();
  CloseDevice();
  if (mEnv != nullptr) {
    DeleteJavaLocal(mEnv, mStringClass);
    mStringClass = nullptr;
    mEnv = nullptr;
    mJavaVM->DetachCurrentThread();
  }
  mCallbacks = SensorCallbacks{};
  SetWorkerPhase(kWorkerIdle);
}
