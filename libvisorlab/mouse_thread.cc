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

// Runs a worker thread that reads mouse reports from a device node, writes them back and hands
// their four bytes to a Java callback. Init stores the VM and the class and must succeed before
// StartMouse, because the worker attaches through them. OnMouseEvent then repeats RunPass under
// mMutex until a stop request, a lost device or a cleared mRunning ends it. Requests reach the
// worker through mState, and the attach request has to be handled before any report can go to
// Java.
constexpr const char* kMouseNode = "/dev/hidraw1";
// Limits the wait for input within a pass, and so how long an idle worker keeps mMutex from a
// thread that wants to post a request.
constexpr int kMouseWaitMs = 100;

bool IsDeviceGone(int error) { return error == ENODEV || error == EIO || error == ENOTCONN; }

}  // namespace

MouseThread::MouseThread()
    : mThread(),
      mState(kRequestNone),
      mJavaVM(nullptr),
      mClass(nullptr),
      mFd(-1),
      mRunning(false),
      mWorkerPhase(kWorkerIdle),
      mThreadJoinable(false),
      mEnv(nullptr),
      mMethodMouseData(nullptr),
      mReport() {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_mutex_init(&mPhaseMutex, nullptr);
}

// The join comes before the mutexes are destroyed, since the worker locks mMutex in each pass and
// mPhaseMutex for its last phase write.
MouseThread::~MouseThread() {
  mRunning = false;
  JoinWorker();
  pthread_mutex_destroy(&mMutex);
  pthread_mutex_destroy(&mPhaseMutex);
  CloseDevice();
  ReleaseSensorModuleClass(mJavaVM, mClass);
}

int MouseThread::Init(JNIEnv* env) {
  // A running worker uses mClass for its calls, so the class is not bound again under it.
  if (WorkerRunning()) {
    ALOGD("MouseThread Init() - already initialized");
    return 1;
  }
  env->GetJavaVM(&mJavaVM);
  jclass cls = BindSensorModuleClass(env, mClass);
  if (cls == nullptr) return 0;
  mClass = cls;
  return 1;
}

void MouseThread::StartMouse() {
  if (!ClaimWorker(&mPhaseMutex, &mWorkerPhase, &mState)) {
    ALOGD("StartMouse() - already started");
    return;
  }
  // Set here, not by the worker, so a StopMouse that comes before the
  // worker's first pass is not undone.
  mRunning = true;
  if (!LaunchWorker(&mThread, &mThreadJoinable, MouseThread_StartFn, this)) {
    ALOGI("StartMouse() - failed to start the worker");
    mRunning = false;
    // Without this the claim made above would stay in place and later starts would be turned away.
    SetWorkerPhase(kWorkerIdle);
  }
}

void MouseThread::StopMouse() {
  mRunning = false;
  StopWorker(&mMutex, &mState, mThread, &mThreadJoinable);
  CloseDevice();
}

void MouseThread::JoinWorker() { JoinWorkerThread(mThread, &mThreadJoinable); }

bool MouseThread::WorkerRunning() {
  return WorkerStillRunning(&mPhaseMutex, &mWorkerPhase, mThread, &mThreadJoinable);
}

void MouseThread::SetWorkerPhase(WorkerPhase phase) {
  WriteWorkerPhase(&mPhaseMutex, &mWorkerPhase, phase);
}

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

void MouseThread::OnMouseEvent() {
  mFd = OpenDevice(kMouseNode);
  if (mFd < 0) {
    ALOGD("OnMouseEvent() - not found device %s", kMouseNode);
    CloseDevice();
    SetWorkerPhase(kWorkerIdle);
    return;
  }
  // A JNIEnv belongs to one thread, so a value left by an earlier worker must not be used here.
  mEnv = nullptr;
  mMethodMouseData = nullptr;
  while (mRunning) {
    pthread_mutex_lock(&mMutex);
    bool keepOn = RunPass();
    // Cleared under the same lock that RunPass read it under, so a request acts once and one
    // posted between passes is not erased.
    mState = kRequestNone;
    pthread_mutex_unlock(&mMutex);
    if (!keepOn) mRunning = false;
  }
  SetWorkerPhase(kWorkerEnding);
  CloseDevice();
  if (mEnv != nullptr) {
    mEnv = nullptr;
    mJavaVM->DetachCurrentThread();
  }
  // Written last, so whoever sees the idle phase finds the device closed and the thread detached.
  SetWorkerPhase(kWorkerIdle);
}

// One pass under mMutex; false ends the worker.
bool MouseThread::RunPass() {
  if (mState == kRequestAttach) return AttachAndBind();
  if (mState == kRequestStop) return false;
  pollfd ready{};
  ready.fd = mFd;
  ready.events = POLLIN;
  if (poll(&ready, 1, kMouseWaitMs) < 1) {
    ALOGD("OnMouseEvent() read timeout");
    return true;
  }
  ssize_t got = read(mFd, mReport, sizeof mReport);
  // Saved before EchoReport, whose write and log calls may change errno.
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
  // Reports read before the attach request was handled are not passed on.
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
  // Stored before the method lookup, so OnMouseEvent detaches the thread even when the lookup
  // fails.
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
  static_cast<MouseThread*>(arg)->OnMouseEvent();
  return nullptr;
}
