// Learning a server's idle timeout, from its own closes and from the
// controller's answers.
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include "agent_log.h"
#include "agent_state.h"
#include "cache_dump_request.h"
#include "controller_answers.h"
#include "ecosock/protocol.h"
#include "notify_queue.h"
#include "pending_reports.h"
#include "session_tracking.h"
#include "timeout_cache.h"

namespace {

const char kLoopbackIp[] = "127.0.0.1";

char* endpointKey(const TCPSession* s) {
  char* key = static_cast<char*>(malloc(ecosock::kAgentKeySize));
  if (key != nullptr && ecosock::formatEndpointKey(key, ecosock::kAgentKeySize, s->ip, s->port) < 0) {
    key[0] = '\0';
  }
  return key;
}

// Copies of the session's name and key enter the cache with timeout.
void cacheTimeout(TCPSession* s, const char* key, int timeout) {
  if (s->domain == nullptr) s->domain = strdup(s->ip);
  char* host = s->domain != nullptr ? strdup(s->domain) : nullptr;
  char* keyCopy = strdup(key);
  if (insertToLocalTimeoutCache(&timeoutCache, host, keyCopy, timeout) != 0) {
    free(host);
    free(keyCopy);
  }
}

// Steps 3 and 4 of learning, for a session that has received data.
int learnFrom(TCPSession* s, int fd) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  int idle = static_cast<int>(now.tv_sec - s->lastRecvTime.tv_sec);
  if (idle != 0) {
    s->serverTimeout = idle;
    // The session is removed right after a server close, most likely before
    // the scheduler formats the 200.
    keepPendingReport(fd, s->ip, s->port, idle);
    notifyInternalScheduler(fd, EVT_UPDATE_TIMEOUT);
  }
  if (s->ip == nullptr || s->port == 0) return 0;
  char* key = endpointKey(s);
  if (key == nullptr) return -2;
  if (s->serverTimeout != 0) cacheTimeout(s, key, idle);
  TimeoutCacheEntry* entry = findFromLocalTimeoutCache(&timeoutCache, key);
  if (entry != nullptr) {
    entry->lastCloseTime = static_cast<int>(now.tv_sec);
    entry->lifetime = static_cast<int>(now.tv_sec - s->connectTime.tv_sec);
  }
  free(key);
  return 0;
}

TCPSession* receivingSession(TCPSession* head, int fd) {
  for (TCPSession* s = head; s != nullptr; s = s->next) {
    if (s->sockfd == fd && s->lastRecvTime.tv_sec != 0) return s;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int updateServerTimeout(TCPSession** list, int fd) {
  if (list == nullptr) return 0;
  pthread_mutex_lock(&schedLock);
  TCPSession* s = receivingSession(*list, fd);
  if (s != nullptr && (s->ip == nullptr || strcmp(s->ip, kLoopbackIp) != 0)) {
    if (learnFrom(s, fd) == -2) {
      pthread_mutex_unlock(&schedLock);
      ECOSOCK_LOGE("[%s] Error in allocating memory", "updateServerTimeout");
      return -2;
    }
  }
  requestCacheDump();
  pthread_mutex_unlock(&schedLock);
  return 0;
}

int updateServerTimeoutToLocalCache(int connId, int timeout) {
  // A negative answer is no timeout: taken as one, it would count the server
  // as closing idle connections and give the session a 1 s guard timeout.
  if (timeout < 0) timeout = 0;
  pthread_mutex_lock(&schedLock);
  TCPSession* s = sessionOf(&tcpConnList, connId);
  if (s != nullptr) {
    s->serverTimeout = timeout;
    if (s->ip != nullptr && s->port != 0 && timeout != 0) {
      char* key = endpointKey(s);
      if (key == nullptr) {
        pthread_mutex_unlock(&schedLock);
        ECOSOCK_LOGE("[%s] Error in allocating memory", "updateServerTimeoutToLocalCache");
        return -2;
      }
      cacheTimeout(s, key, timeout);
      free(key);
    }
  }
  requestCacheDump();
  pthread_mutex_unlock(&schedLock);
  return 0;
}

}  // extern "C"
