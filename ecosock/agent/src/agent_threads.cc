// Starting the agent's threads.
#include "agent_threads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>

#include "agent_log.h"
#include "agent_process.h"
#include "agent_state.h"
#include "ecosock/signal_calls.h"

extern "C" {

int globalContrID = 0;
int schedID = 0;
int timerThreadID = 0;
int initTH = 0;
int initTSM = 0;

pid_t gettid(void) LIBC_NOEXCEPT { return static_cast<pid_t>(syscall(SYS_gettid)); }

}  // extern "C"

int tsmThreadID = 0;

namespace {

bool createThread(void* (*body)(void*)) {
  pthread_t thread;
  return pthread_create(&thread, nullptr, body, nullptr) == 0;
}

}  // namespace

void stopTrackingInChild() { __atomic_store_n(&enableECOSOCK, 0, __ATOMIC_RELEASE); }

bool claimThread(int* threadId) {
  pthread_detach(pthread_self());
  int none = 0;
  return __atomic_compare_exchange_n(threadId, &none, gettid(), false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE);
}

extern "C" {

int startGCCommunicationInerface(void) {
  if (createThread(globalControllerInterface)) return 0;
  AGENT_LOGE("Error in creating internal scheduler");
  return -1;
}

int startInternalScheduler(void) {
  if (createThread(internalScheduler)) return 0;
  AGENT_LOGE("Error in creating internal scheduler");
  return -1;
}

int startTimerHandler(void) {
  if (createThread(timerHandler)) return 0;
  AGENT_LOGE("Error in creating timer Handler");
  return -1;
}

int startTCPStateMonitor(void) {
  if (createThread(tcpStateMonitor)) return 0;
  AGENT_LOGE("Error in creating TCP State Monitor");
  return -1;
}

}  // extern "C"

void startAgentThreads() {
  if (__atomic_load_n(&startECOSOCK, __ATOMIC_ACQUIRE) != 0) return;
  pthread_mutex_lock(&schedLock);
  if (__atomic_load_n(&startECOSOCK, __ATOMIC_RELAXED) == 0) {
    __atomic_store_n(&startECOSOCK, 1, __ATOMIC_RELEASE);
    recordAgentProcess();
    // The threads start with every signal blocked: the application's
    // handlers never run on them, and the guard timer signal waits for the
    // timer handler's wait. A sigset_t of 32 signals (32-bit Android) leaves
    // the real-time ones out, so those are blocked and the caller's mask set
    // back through the kernel's whole set.
    sigset_t all;
    ecosock::SignalSet previous;
    sigfillset(&all);
    ecosock::currentSignalMask(&previous);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    ecosock::blockSignals(ecosock::signalsFrom(SIGRTMIN));
    startGCCommunicationInerface();
    startInternalScheduler();
    startTimerHandler();
    startTCPStateMonitor();
    ecosock::restoreSignalMask(previous);
  }
  pthread_mutex_unlock(&schedLock);
}
