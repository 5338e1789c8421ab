// The timer handler thread: arms and deletes guard timers, and hands their
// expiries to the internal scheduler.
#include "timer_handler.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include "agent_log.h"
#include "agent_threads.h"
#include "ecosock/signal_calls.h"
#include "guard_timers.h"
#include "notify_queue.h"
#include "queue_wait.h"

namespace {

pid_t handlerThread;
int wakePending = 0;
// 1 while the handler takes wake-ups. A waker counts itself in before it
// looks and out after it has signalled, and the handler ends only once none
// is in: its handle is never signalled after it has gone (a new thread may
// have its handle by then, and the signal would kill the application).
int handlerListening = 0;
int wakersIn = 0;

struct SignalWait {
  ecosock::SignalSet set;
  siginfo_t info;
};

int waitForSignal(void* context) {
  SignalWait* w = static_cast<SignalWait*>(context);
  return ecosock::waitForSignal(w->set, &w->info, nullptr) < 0 ? -1 : 0;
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

void stopListening() {
  __atomic_store_n(&handlerListening, 0, __ATOMIC_SEQ_CST);
  while (__atomic_load_n(&wakersIn, __ATOMIC_SEQ_CST) != 0) sched_yield();
}

}  // namespace

void wakeTimerHandler() {
  if (__atomic_load_n(&initTH, __ATOMIC_ACQUIRE) == 0) return;
  if (__atomic_exchange_n(&wakePending, 1, __ATOMIC_SEQ_CST) != 0) return;
  int savedErrno = errno;
  __atomic_fetch_add(&wakersIn, 1, __ATOMIC_SEQ_CST);
  if (__atomic_load_n(&handlerListening, __ATOMIC_SEQ_CST) != 0) {
    siginfo_t info = ecosock::queuedSignalInfo(SIG_GUARD_TIMER, getpid());
    info.si_value.sival_int = 0;
    // Not sent (the queue of signals is full): the next post tries again.
    if (ecosock::queueSignalToThread(handlerThread, &info) != 0) {
      __atomic_store_n(&wakePending, 0, __ATOMIC_SEQ_CST);
    }
  }
  __atomic_fetch_sub(&wakersIn, 1, __ATOMIC_SEQ_CST);
  errno = savedErrno;
}

void* timerHandler(void*) {
  if (!claimThread(&timerThreadID)) return nullptr;
  SignalWait w;
  w.set = ecosock::signalSetOf({SIG_GUARD_TIMER});
  ecosock::blockSignals(w.set);
  initializeTimerQ();
  if (sem_init(&timerQdata.semaphore, 0, 0) != 0) {
    ECOSOCK_LOGE("Error in Initializing semaphore :Error [%d]", errno);
    return nullptr;
  }
  handlerThread = gettid();
  __atomic_store_n(&handlerListening, 1, __ATOMIC_SEQ_CST);
  __atomic_store_n(&initTH, 1, __ATOMIC_RELEASE);
  while (waitWithRetry(waitForSignal, &w)) {
    if (w.info.si_code == SI_TIMER) {
      int connId = w.info.si_value.sival_int;
      if (guardTimerFired(connId)) notifyInternalScheduler(connId, EVT_TIMER_EXPIRED);
    } else {
      drainTimerQueue();
    }
  }
  stopListening();
  return nullptr;
}
