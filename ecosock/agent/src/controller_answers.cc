// What the agent does with the controller's messages. The local timeout cache
// and the batch close itself join these with the agent's caches and threads.
#include "controller_answers.h"

#include <pthread.h>

#include "agent_state.h"

extern "C" {

int registerBatchFlag = 0;

int updateServerTimeoutToLocalCache(int connId, int timeout) {
  pthread_mutex_lock(&schedLock);
  TCPSession* session = findTCPSession(tcpConnList, connId);
  if (session != nullptr) session->serverTimeout = timeout;
  pthread_mutex_unlock(&schedLock);
  return 0;
}

int processBatchRequest(int /*gcSock*/, int /*value*/) {
  __atomic_store_n(&registerBatchFlag, 0, __ATOMIC_RELAXED);
  return 0;
}

}  // extern "C"
