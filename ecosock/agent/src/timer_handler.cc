// The timer handler thread: arms and deletes guard timers, and hands their
// expiries to the internal scheduler.
#include "timer_handler.h"

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include "agent_log.h"
#include "agent_threads.h"
#include "guard_timers.h"
#include "notify_queue.h"
#include "queue_wait.h"

namespace {

pthread_t handlerThread;
int wakePending = 0;

struct SignalWait {
  sigset_t set;
  siginfo_t info;
};

int waitForSignal(void* context) {
  SignalWait* w = static_cast<SignalWait*>(context);
  return sigwaitinfo(&w->set, &w->info) < 0 ? -1 : 0;
}

void handleTimerItem(int fd, int code) {
  if (code == EVT_START_TIMER) {
    __startTimer(fd);
  } else if (code == EVT_STOP_TIMER) {
    __stopTimer(fd);
  }
}

void drainTimerQueue() {
  __atomic_store_n(&wakePending, 0, __ATOMIC_SEQ_CST);
  while (sem_trywait(&timerQdata.semaphore) == 0) {
    int fd;
    int code;
    takeItem(&__timerNotifySection, &timerQdata, &fd, &code);
    handleTimerItem(fd, code);
  }
}

}  // namespace

void wakeTimerHandler() {
  if (__atomic_load_n(&initTH, __ATOMIC_ACQUIRE) == 0) return;
  if (__atomic_exchange_n(&wakePending, 1, __ATOMIC_SEQ_CST) != 0) return;
  union sigval value;
  value.sival_int = 0;
  int savedErrno = errno;
  pthread_sigqueue(handlerThread, SIG_GUARD_TIMER, value);
  errno = savedErrno;
}

void* timerHandler(void*) {
  if (!claimThread(&timerThreadID)) return nullptr;
  SignalWait w;
  sigemptyset(&w.set);
  sigaddset(&w.set, SIG_GUARD_TIMER);
  pthread_sigmask(SIG_BLOCK, &w.set, nullptr);
  initializeTimerQ();
  if (sem_init(&timerQdata.semaphore, 0, 0) != 0) {
    ECOSOCK_LOGE("Error in Initializing semaphore :Error [%d]", errno);
    return nullptr;
  }
  handlerThread = pthread_self();
  __atomic_store_n(&initTH, 1, __ATOMIC_RELEASE);
  while (waitWithRetry(waitForSignal, &w)) {
    if (w.info.si_code == SI_TIMER) {
      int connId = w.info.si_value.sival_int;
      if (guardTimerFired(connId)) notifyInternalScheduler(connId, EVT_TIMER_EXPIRED);
    } else {
      drainTimerQueue();
    }
  }
  return nullptr;
}
