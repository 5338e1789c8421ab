// The internal scheduler thread: turns session events into messages to the
// controller.
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include "agent_log.h"
#include "agent_state.h"
#include "agent_threads.h"
#include "cache_file.h"
#include "controller_answers.h"
#include "controller_protocol.h"
#include "notify_queue.h"
#include "queue_wait.h"

namespace {

constexpr int kReadyChecks = 151;
constexpr long kReadyCheckNs = 10 * 1000 * 1000;
// After a request is out, only sessions this idle-prone ask again.
constexpr int kShortGuardTimeout = 4;

bool othersReady() {
  for (int checks = 0;; ++checks) {
    if (__atomic_load_n(&initTSM, __ATOMIC_ACQUIRE) != 0 &&
        __atomic_load_n(&initTH, __ATOMIC_ACQUIRE) != 0) {
      return true;
    }
    if (checks == kReadyChecks) return false;
    struct timespec pause = {0, kReadyCheckNs};
    nanosleep(&pause, nullptr);
  }
}

int waitForItem(void*) { return sem_wait(&schQdata.semaphore); }

void proposeBatchClose(int fd, int gcSock) {
  // The list is walked from its head as it is under schedLock.
  int guard = updateBatchClose(nullptr, fd);
  int outstanding = __atomic_load_n(&registerBatchFlag, __ATOMIC_RELAXED);
  if (outstanding == 0 || guard <= kShortGuardTimeout) {
    // Marked outstanding before it is sent: the controller's 400 may come
    // back before this thread runs again, and must find the flag set.
    __atomic_store_n(&registerBatchFlag, 1, __ATOMIC_RELAXED);
    registerBatchClose(gcSock, guard);
  }
}

void handleSchedulerItem(int fd, int code) {
  int gcSock = __atomic_load_n(&gcSockfd, __ATOMIC_ACQUIRE);
  bool connected = gcSock != -1;
  switch (code) {
    case EVT_QUERY_TIMEOUT:
      if (connected) queryTimeout(&gcSock, fd);
      break;
    case EVT_UPDATE_TIMEOUT:
      if (connected) updateTimeout(&gcSock, fd);
      break;
    case EVT_DEREGISTER:
      notifyTimerHandler(fd, EVT_STOP_TIMER);
      if (connected) deregisterConnection(gcSock, fd);
      break;
    case EVT_TIMER_EXPIRED:
      if (connected) proposeBatchClose(fd, gcSock);
      break;
    default:
      break;
  }
}

}  // namespace

void* internalScheduler(void*) {
  if (!claimThread(&schedID)) return nullptr;
  if (!othersReady()) return nullptr;
  initializeSchedulerQ();
  if (sem_init(&schQdata.semaphore, 0, 0) != 0) {
    ECOSOCK_LOGE("Error in Initializing Semaphore: Error [%d]", errno);
    return nullptr;
  }
  loadCacheDB(kDefaultCachePath);
  __atomic_store_n(&enableECOSOCK, 1, __ATOMIC_RELEASE);
  while (waitWithRetry(waitForItem, nullptr)) {
    int fd;
    int code;
    takeItem(&__schedNotifySection, &schQdata, &fd, &code);
    handleSchedulerItem(fd, code);
  }
  return nullptr;
}
