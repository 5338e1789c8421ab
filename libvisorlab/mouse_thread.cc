// MouseThread's life cycle and the mouse worker's outer loop.
#include "mouse_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include "visorlab_log.h"
#include "worker_kind.h"
#include "worker_support.h"

namespace {

constexpr const char* kMouseNode = "/dev/hidraw1";

}  // namespace

MouseThread::MouseThread()
    : mState(kRequestNone),
      mJavaVM(nullptr),
      mClass(nullptr),
      mFd(-1),
      mRunning(false),
      mLife(),
      mJava(),
      mReport() {
  pthread_mutex_init(&mMutex, nullptr);
  WorkerLifeInit(&mLife);
  ObjectBorn(MouseKind());
}

// Runs when the last reference goes: no worker uses the object any more.
MouseThread::~MouseThread() {
  CloseDevice();
  pthread_mutex_destroy(&mMutex);
  WorkerLifeDestroy(&mLife);
  ReleaseSensorModuleClass(mJavaVM, mClass);
  ObjectGone(MouseKind());
}

void MouseThread::Retain() { RetainObject(&mLife); }

void MouseThread::Release() {
  if (ReleaseObject(&mLife)) delete this;
}

int MouseThread::Init(JNIEnv* env) {
  if (WorkerRunning()) {
    ALOGD("MouseThread Init() - already initialized");
    return 1;
  }
  // Written once: an ending worker may still use the VM and the class.
  if (mJavaVM == nullptr) env->GetJavaVM(&mJavaVM);
  jclass cls = BindSensorModuleClass(env, mClass);
  if (cls == nullptr) return 0;
  if (mClass == nullptr) mClass = cls;
  return 1;
}

void MouseThread::StartMouse() {
  // The mouse makes no last callback, so no start of it is refused.
  StartClaim claim = ClaimWorker(&mMutex, &mLife, MouseKind(), &mState, &mRunning);
  if (claim == kStartAlready) {
    ALOGD("StartMouse() - already started");
    return;
  }
  if (claim != kStartNew) return;  // the ending worker runs again
  if (!LaunchWorker(&mMutex, &mLife, MouseThread_StartFn, this)) {
    ALOGI("StartMouse() - failed to start the worker");
    mRunning = false;
  }
}

// From a worker thread (a callback) this only asks the worker to stop.
void MouseThread::StopMouse(const timespec& deadline) {
  StopResult result = StopWorker(&mMutex, &mLife, &mState, &mRunning, deadline);
  if (result == kStopLate) ALOGI("StopMouse() - the worker has not ended, it ends by itself");
  if (result == kStopEnded) CloseDevice();
}

bool MouseThread::WorkerRunning() { return WorkerStillRunning(&mMutex, &mLife); }

int MouseThread::OpenDevice(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  ALOGD("OpenDevice() - %s", path);
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd >= 0) return fd;
  ALOGD("OpenDevice() - failed to open %s [w] device = %d", path, fd);
  // A read-only descriptor still delivers reports; the write in EchoReport then fails, which is
  // logged and does not end the worker.
  fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGD("OpenDevice() - O_RDONLY failed to open %s [w] device = %d", path, fd);
    ALOGD("OpenDevice() - failed to open %s", path);
  }
  return fd;
}

void MouseThread::CloseDevice() {
  // Both the worker and StopMouse close the device. The exchange gives the descriptor to one of
  // them, so a number the system has reused is not closed by the other.
  int fd = mFd.exchange(-1);
  if (fd >= 0) close(fd);
}

void MouseThread::RunWorker() {
  auto run = [](void* object) { static_cast<MouseThread*>(object)->OnMouseEvent(); };
  if (RunWorkerThread(&mMutex, &mLife, MouseKind(), &mState, &mRunning, run, this,
                      "OnMouseEvent() - stopped before the last worker had ended")) {
    delete this;
  }
}

void MouseThread::OnMouseEvent() {
  mFd = OpenDevice(kMouseNode);
  if (mFd < 0) {
    ALOGD("OnMouseEvent() - not found device %s", kMouseNode);
    CloseDevice();
    return;
  }
  mJava = MouseJava{nullptr, mClass, nullptr};
  while (mRunning) {
    // mMutex is held only to take and reset the request, never across the
    // wait or the Java call: the callback may stop this very worker.
    pthread_mutex_lock(&mMutex);
    int32_t state = mState;
    pthread_mutex_unlock(&mMutex);
    bool keepOn = RunPass(state);
    pthread_mutex_lock(&mMutex);
    mState = kRequestNone;
    pthread_mutex_unlock(&mMutex);
    if (!keepOn) mRunning = false;
  }
  WriteWorkerPhase(&mMutex, &mLife, kWorkerEnding);
  CloseDevice();
  DetachWorker();
}

void MouseThread::DetachWorker() {
  JNIEnv* env = mJava.env;
  if (env == nullptr) return;
  // A destroyed object may be freed on this thread once it is detached,
  // where the class reference could no longer be released.
  if (StopRequested(&mMutex, &mLife) && mClass != nullptr) {
    env->DeleteGlobalRef(mClass);
    mClass = nullptr;
  }
  mJava = MouseJava{};
  mJavaVM->DetachCurrentThread();
}

// One pass; false ends the worker.
bool MouseThread::RunPass(int32_t state) {
  if (state == kRequestAttach) return AttachAndBind();
  if (state == kRequestStop) return false;
  return RunMousePass(mFd, mJava, mReport);
}

bool MouseThread::AttachAndBind() {
  JNIEnv* env = AttachWorker(mJavaVM);
  if (env == nullptr) {
    ALOGI("OnMouseEvent() failed to get env");
    return false;
  }
  mJava.env = env;
  mJava.method = env->GetStaticMethodID(mClass, "onMouseDataReceived", "(IIII)V");
  if (mJava.method == nullptr) {
    env->ExceptionClear();
    ALOGI("OnMouseEvent() failed to find method");
    return false;
  }
  return true;
}

void* MouseThread_StartFn(void* arg) {
  static_cast<MouseThread*>(arg)->RunWorker();
  return nullptr;
}
