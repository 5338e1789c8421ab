// Arming and deleting the guard timers. Each timer signals the timer handler
// thread alone, which takes the signal with a synchronous wait: no signal handler is
// installed, so the application's own handlers stay as they are, and an
// expiry never interrupts a thread that may hold one of the agent's locks.
#include "guard_timers.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include "agent_log.h"
#include "agent_state.h"
#include "agent_threads.h"
#include "session_index.h"
#include "session_tracking.h"

namespace {

timer_t toTimer(int timerId) { return reinterpret_cast<timer_t>(static_cast<intptr_t>(timerId)); }

int fromTimer(timer_t timer) { return static_cast<int>(reinterpret_cast<intptr_t>(timer)); }

// An expiry this close to the full guard timeout counts as one.
constexpr long long kExpirySlackMs = 10;

void armForMs(int timerId, long long ms) {
  struct itimerspec spec;
  memset(&spec, 0, sizeof spec);
  spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  spec.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
  if (timer_settime(toTimer(timerId), 0, &spec, nullptr) != 0) {
    ECOSOCK_LOGE("[%s] timer set/reset failed", "__ecosock_timer_set");
  }
}

// *left: what is left of connId's guard countdown since its last restart, 0
// or less when it is over (or its start cannot be told). false when no
// guarded session holds the descriptor: its session is gone, or a new one on
// it has no countdown yet. Caller holds schedLock.
bool countdownLeft(int connId, long long* left) {
  TCPSession* s = sessionOf(&tcpConnList, connId);
  if (s == nullptr || s->guardTimeout < 1) return false;
  long long last = lastGuardRestart(connId);
  *left = last < 0 ? 0 : s->guardTimeout * 1000LL - (guardClockMs() - last);
  return true;
}

int expiryThread() {
  int tid = __atomic_load_n(&timerThreadID, __ATOMIC_ACQUIRE);
  return tid != 0 ? tid : gettid();
}

}  // namespace

bool guardTimerFired(int connId) {
  pthread_mutex_lock(&schedLock);
  long long left = 0;
  bool counting = countdownLeft(connId, &left);
  bool over = counting && left <= kExpirySlackMs;
  if (over) {
    clearTimerRestartPending(connId);
    noteCountdownExpired(connId);
  }
  pthread_mutex_unlock(&schedLock);
  if (over) return true;
  int timerId = ecosock_timerList_fetch_timerInfo_byConnId(connId);
  if (counting && timerId >= 0) armForMs(timerId, left);
  return false;
}

extern "C" {

int __startTimer(int fd) {
  if (fd < 1) return -1;
  int seconds = fetchGuardTimeout(&tcpConnList, fd);
  if (seconds < 1) {
    clearTimerRestartPending(fd);
    return -1;
  }
  int timerId = ecosock_timerList_fetch_timerInfo_byConnId(fd);
  ecosock_timer_create_timerInfo(fd, seconds, &timerId);
  // Without a timer the next transfer must try again.
  if (timerId < 0) clearTimerRestartPending(fd);
  return 0;
}

int __stopTimer(int fd) {
  if (fd < 1) return -1;
  // A stop follows the removal of fd's session, but may come after a new
  // session has taken the descriptor: the timer is then the new session's,
  // re-armed by its traffic and stopped at its own removal.
  pthread_mutex_lock(&schedLock);
  bool taken = sessionOf(&tcpConnList, fd) != nullptr;
  if (!taken) clearTimerRestartPending(fd);
  pthread_mutex_unlock(&schedLock);
  if (taken) return 0;
  int timerId = ecosock_timerList_fetch_timerInfo_byConnId(fd);
  if (timerId < 0) return -1;
  ecosock_timer_stop(timerId, fd);
  return 0;
}

void ecosock_timer_create_timerInfo(int connId, int seconds, int* timerId) {
  if (timerId == nullptr) return;
  if (*timerId >= 0) {
    __ecosock_timer_set(seconds, *timerId);
    return;
  }
  *timerId = __ecosock_timer_start(connId, seconds);
  if (*timerId >= 0) ecosock_timerList_create_timerInfo(connId, *timerId);
}

int __ecosock_timer_start(int connId, int seconds) {
  errno = 0;
  struct sigevent event;
  memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIG_GUARD_TIMER;
  event.sigev_value.sival_int = connId;
  event._sigev_un._tid = expiryThread();
  timer_t timer;
  // Relative expiries on either clock ignore steps of the wall clock; the
  // monotonic one says so.
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    AGENT_LOGE("timer_create failed");
    return -1;
  }
  int timerId = fromTimer(timer);
  __ecosock_timer_set(seconds, timerId);
  return timerId;
}

void __ecosock_timer_set(int seconds, int timerId) {
  struct itimerspec spec;
  memset(&spec, 0, sizeof spec);
  spec.it_value.tv_sec = seconds;
  if (timer_settime(toTimer(timerId), 0, &spec, nullptr) != 0) {
    AGENT_LOGE("timer set/reset failed");
  }
}

void ecosock_timer_stop(int timerId, int connId) {
  if (timer_delete(toTimer(timerId)) != 0) AGENT_LOGE("timer deletion failed: invalid timerid");
  ecosock_timerList_remove_timerInfo_byConnId(connId);
}

}  // extern "C"
