// The mouse worker: one 4-byte report per pass, echoed to the device and passed to Java.
#include "mouse_thread.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "java_values.h"
#include "visorlab_log.h"
#include "worker_support.h"

namespace {

constexpr const char* kMouseNode = "/dev/hidraw1";
constexpr int kMouseWaitMs = 100;

bool IsDeviceGone(int error) { return error == ENODEV || error == EIO || error == ENOTCONN; }

}  // namespace

MouseThread::MouseThread()
    : mState(kRequestNone),
      mJavaVM(nullptr),
      mClass(nullptr),
      mFd(-1),
      mRunning(false),
      mLife(),
      mEnv(nullptr),
      mMethodMouseData(nullptr),
      mReport() {
  pthread_mutex_init(&mMutex, nullptr);
  WorkerLifeInit(&mLife);
}

// Runs when the last reference goes: no worker uses the object any more.
MouseThread::~MouseThread() {
  CloseDevice();
  pthread_mutex_destroy(&mMutex);
  WorkerLifeDestroy(&mLife);
  ReleaseSensorModuleClass(mJavaVM, mClass);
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
  StartClaim claim = ClaimWorker(&mMutex, &mLife, &mState, &mRunning);
  if (claim == kStartAlready) {
    ALOGD("StartMouse() - already started");
    return;
  }
  if (claim == kStartAfterEnding) return;  // the ending worker runs again
  if (!LaunchWorker(&mMutex, &mLife, MouseThread_StartFn, this)) {
    ALOGI("StartMouse() - failed to start the worker");
    mRunning = false;
  }
}

// From a worker thread (a callback) this only asks the worker to stop.
void MouseThread::StopMouse() {
  if (StopWorker(&mMutex, &mLife, &mState, &mRunning)) CloseDevice();
}

bool MouseThread::WorkerRunning() { return WorkerStillRunning(&mMutex, &mLife); }

int MouseThread::OpenDevice(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  ALOGD("OpenDevice() - %s", path);
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd >= 0) return fd;
  ALOGD("OpenDevice() - failed to open %s [w] device = %d", path, fd);
  fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGD("OpenDevice() - O_RDONLY failed to open %s [w] device = %d", path, fd);
    ALOGD("OpenDevice() - failed to open %s", path);
  }
  return fd;
}

void MouseThread::CloseDevice() {
  int fd = mFd.exchange(-1);
  if (fd >= 0) close(fd);
}

void MouseThread::RunWorker() {
  WorkerBegins(&mMutex, &mLife);
  do {
    OnMouseEvent();
  } while (WorkerRestarts(&mMutex, &mLife, &mState, &mRunning));
  if (WorkerEnds(&mMutex, &mLife)) delete this;
}

void MouseThread::OnMouseEvent() {
  mFd = OpenDevice(kMouseNode);
  if (mFd < 0) {
    ALOGD("OnMouseEvent() - not found device %s", kMouseNode);
    CloseDevice();
    return;
  }
  mEnv = nullptr;
  mMethodMouseData = nullptr;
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
  if (mEnv == nullptr) return;
  // A destroyed object may be freed on this thread once it is detached,
  // where the class reference could no longer be released.
  if (StopRequested(&mMutex, &mLife) && mClass != nullptr) {
    mEnv->DeleteGlobalRef(mClass);
    mClass = nullptr;
  }
  mEnv = nullptr;
  mJavaVM->DetachCurrentThread();
}

// One pass; false ends the worker.
bool MouseThread::RunPass(int32_t state) {
  if (state == kRequestAttach) return AttachAndBind();
  if (state == kRequestStop) return false;
  pollfd ready{};
  ready.fd = mFd;
  ready.events = POLLIN;
  if (poll(&ready, 1, kMouseWaitMs) < 1) {
    ALOGD("OnMouseEvent() read timeout");
    return true;
  }
  return ReadReport();
}

// Reads, echoes and passes on one report; false when the device is gone.
bool MouseThread::ReadReport() {
  ssize_t got = read(mFd, mReport, sizeof mReport);
  int error = errno;
  EchoReport();
  if (got < 0) {
    ALOGI("OnMouseEvent() read error %d", static_cast<int>(got));
    if (IsDeviceGone(error)) {
      ALOGI("OnMouseEvent() device lost [%d] %s", error, strerror(error));
      return false;
    }
    return true;
  }
  if (mEnv != nullptr && mMethodMouseData != nullptr) {
    CallJavaStatic(mEnv, mClass, mMethodMouseData, static_cast<jint>(mReport[0]),
                   static_cast<jint>(mReport[1]), static_cast<jint>(mReport[2]),
                   static_cast<jint>(mReport[3]));
  }
  return true;
}

bool MouseThread::AttachAndBind() {
  JNIEnv* env = AttachWorker(mJavaVM);
  if (env == nullptr) {
    ALOGI("OnMouseEvent() failed to get env");
    return false;
  }
  mEnv = env;
  mMethodMouseData = env->GetStaticMethodID(mClass, "onMouseDataReceived", "(IIII)V");
  if (mMethodMouseData == nullptr) {
    env->ExceptionClear();
    ALOGI("OnMouseEvent() failed to find method");
    return false;
  }
  return true;
}

void MouseThread::EchoReport() {
  ssize_t written = write(mFd, mReport, sizeof mReport);
  if (written < 0) {
    int error = errno;
    ALOGI("writecmd %d %d %s", static_cast<int>(written), error, strerror(error));
    return;
  }
  ALOGI("writecmd ok %d", static_cast<int>(written));
}

void* MouseThread_StartFn(void* arg) {
  static_cast<MouseThread*>(arg)->RunWorker();
  return nullptr;
}
