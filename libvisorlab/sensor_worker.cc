// The sensor worker's outer loop: open, attach and bind, working steps, stop.
#include <string.h>

#include "java_values.h"
#include "sensor_thread.h"
#include "visorlab_log.h"
#include "worker_support.h"

// A start that came while the worker was ending runs on the same thread once
// the ending run is over, so the two runs never share the object.
void SensorThread::RunWorker() {
  WorkerBegins(&mMutex, &mLife);
  do {
    OnSensorEvent();
  } while (WorkerRestarts(&mMutex, &mLife, &mState, &mRunning));
  if (WorkerEnds(&mMutex, &mLife)) delete this;
}

void SensorThread::OnSensorEvent() {
  mDeviceLost = false;
  mFd = OpenDevice(mDevPath);
  if (mFd < 0) {
    ALOGI("OnSensorEvent() invalid handler");
    CloseDevice();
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
  EmptyQueueUnlessRestarting();
  CloseDevice();
  DetachWorker();
  mCallbacks = SensorCallbacks{};
}

void SensorThread::DetachWorker() {
  if (mEnv == nullptr) return;
  DeleteJavaLocal(mEnv, mStringClass);
  mStringClass = nullptr;
  // A destroyed object may be freed on this thread once it is detached,
  // where the class reference could no longer be released.
  if (StopRequested(&mMutex, &mLife) && mClass != nullptr) {
    mEnv->DeleteGlobalRef(mClass);
    mClass = nullptr;
  }
  mEnv = nullptr;
  mJavaVM->DetachCurrentThread();
}
