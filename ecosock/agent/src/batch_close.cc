// The batch close the controller asks for with message 400.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "agent_log.h"
#include "agent_state.h"
#include "controller_answers.h"
#include "ecosock/protocol.h"
#include "notify_queue.h"
#include "session_index.h"
#include "session_tracking.h"
#include "timeout_cache.h"

namespace {

// false when the key could not be made.
bool recordBatchClose(const TCPSession* s) {
  char* key = static_cast<char*>(malloc(ecosock::kAgentKeySize));
  if (key == nullptr) return false;
  if (ecosock::formatEndpointKey(key, ecosock::kAgentKeySize, s->ip, s->port) < 0) {
    free(key);
    return true;
  }
  int now = nowSeconds();
  TimeoutCacheEntry* entry = findFromLocalTimeoutCache(&timeoutCache, key);
  if (entry != nullptr) {
    entry->lastCloseTime = now;
    entry->batchCloseCount += 1;
    free(key);
  } else if (updateLocalTimeoutCache(&timeoutCache, key, now) != 0) {
    free(key);
  }
  return true;
}

void forget(TCPSession* s) {
  free(s->ip);
  free(s->domain);
  free(s);
}

}  // namespace

extern "C" {

int registerBatchFlag = 0;
int globalCloseCount = 0;

int processBatchRequest(int gcSock, int /*value*/) {
  __atomic_store_n(&registerBatchFlag, 0, __ATOMIC_RELAXED);
  executeBatchClose(&tcpConnList, gcSock);
  return 0;
}

int executeBatchClose(TCPSession** list, int /*gcSock*/) {
  if (list == nullptr) return 0;
  pthread_mutex_lock(&schedLock);
  TCPSession** link = list;
  while (*link != nullptr) {
    TCPSession* s = *link;
    if (s->batchMark == 0) {
      link = &s->next;
      continue;
    }
    *link = s->next;
    unindexSession(*list, s);
    // The state monitor may be polling this session: what it reports from
    // now on is of a session no longer listed, or of the next socket that
    // takes the number once the application closes it.
    moveCloseEpoch(s->sockfd);
    __atomic_fetch_add(&globalCloseCount, 1, __ATOMIC_RELAXED);
    shutdown(s->sockfd, SHUT_WR);
    if (!recordBatchClose(s)) {
      // Put back, so it is not lost: the sessions not reached stay marked.
      s->next = *link;
      *link = s;
      indexSession(s);
      pthread_mutex_unlock(&schedLock);
      ECOSOCK_LOGE("[%s] Error in allocating memory", "executeBatchClose");
      return -2;
    }
    // The scheduler sends its 500 and deletes its guard timer, which would
    // otherwise outlive it; no write to the controller is made while
    // application threads may wait for schedLock.
    notifyInternalScheduler(s->sockfd, EVT_DEREGISTER);
    forget(s);
  }
  pthread_mutex_unlock(&schedLock);
  return 0;
}

}  // extern "C"
