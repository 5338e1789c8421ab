// The wait of the two queue consumers, with its retry rule.
#include "queue_wait.h"

#include <errno.h>

#include "agent_log.h"
#include "notify_queue.h"

namespace {
constexpr int kWaitRetries = 3;
}  // namespace

bool waitWithRetry(int (*wait)(void* context), void* context) {
  for (int retry = 1;;) {
    int rc = wait(context);
    if (rc == 0) return true;
    // Stopping and continuing the process, or a debugger attaching, ends
    // some waits early with EINTR. Nothing failed: it is no retry.
    if (errno == EINTR) continue;
    ECOSOCK_LOGE("Retry Failed sem_wait Returned Error %d, retry_count = %d", rc,
                 retry < kWaitRetries ? retry : kWaitRetries);
    if (retry > kWaitRetries) return false;
    ++retry;
  }
}

void takeItem(pthread_mutex_t* lock, NotifyQueue* queue, int* fd, int* code) {
  *fd = -1;
  *code = 0;
  pthread_mutex_lock(lock);
  recvData(queue, fd, code);
  pthread_mutex_unlock(lock);
}
