// The four message handlers. Each table or record step takes globalLock on
// its own, so a flush may fall between two steps of one handler.
#include <time.h>

#include "agent_delivery.h"
#include "controller_log.h"
#include "ecosock/protocol.h"
#include "global_cache.h"
#include "handlers.h"
#include "session_queue.h"

namespace ecosockd {

static void recordConnection(int appId, int connId, const char* ip, int port, int timeout) {
  if (updateConnection(appId, connId, ip, port, timeout) != kRecordOk) {
    addConnection(appId, connId, ip, port, timeout);
  }
}

int __queryTimeout(int appId, int connId, const char* ip, int port) {
  SessionQueue* queue = getSessionQueue();
  GlobalCache* cache = getGlobalCache();
  if (queue == nullptr || cache == nullptr) {
    GC_LOG("Session Queue Instance[%p], global Cache Instance[%p], appId[%d], sock_fd[%d], "
           "IP[%s], Port[%d]",
           static_cast<void*>(queue), static_cast<void*>(cache), appId, connId, ip, port);
    return -1;
  }
  char key[ecosock::kControllerKeySize];
  int timeout = 0;
  if (ecosock::formatEndpointKey(key, sizeof key, ip, port) > 0) {
    globalCacheLookup(key, &timeout);
  }
  if (connId > 0) {
    recordConnection(appId, connId, ip, port, timeout);
    ecosock_multicast_BatchClosure();
  }
  char answer[ecosock::kMessageSize];
  int length = ecosock::formatEndpointMessage(answer, sizeof answer, ecosock::kMsgQueryTimeout,
                                              connId, ip, port, timeout);
  // Written with the answers to the other lines of the same read.
  if (length > 0) queueForAgent(appId, answer, static_cast<size_t>(length));
  return 0;
}

int __updateTimeout(int appId, int connId, const char* ip, int port, int timeout) {
  SessionQueue* queue = getSessionQueue();
  GlobalCache* cache = getGlobalCache();
  if (queue == nullptr || cache == nullptr) {
    GC_LOG("Session Queue Instance[%p], global Cache Instance[%p], appId[%d], sock_fd[%d], "
           "IP[%s], Port[%d] timeout[%d]",
           static_cast<void*>(queue), static_cast<void*>(cache), appId, connId, ip, port,
           timeout);
    return -1;
  }
  char key[ecosock::kControllerKeySize];
  if (ecosock::formatEndpointKey(key, sizeof key, ip, port) > 0) {
    globalCacheStore(key, timeout);
  }
  if (connId <= 0) return 0;
  recordConnection(appId, connId, ip, port, timeout);
  ecosock_multicast_BatchClosure();
  return 0;
}

static bool lastFlushIsRecent(SessionQueue* queue) {
  GlobalLockHold hold;
  return static_cast<int>(time(nullptr)) - queue->lastFlushTime <= kFlushJoinWindow;
}

int __registerBatchClose(int appId, int interArrivalTime, int /*pid*/) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) {
    GC_LOG("Session Queue Instance[%p], appId[%d], interArrivalTime[%d]",
           static_cast<void*>(queue), appId, interArrivalTime);
    return -1;
  }
  addPending(appId);
  if (interArrivalTime < kUrgentInterArrival || lastFlushIsRecent(queue)) {
    ecosock_multicast_BatchClosure();
  }
  return 0;
}

int __deregisterTCPSession(int appId, int connId, int /*pid*/) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) {
    GC_LOG("Session Queue Instance[%p], appId[%d], sock_fd[%d]", static_cast<void*>(queue), appId,
           connId);
    return -1;
  }
  ecosock_remove_connId(appId, connId);
  return 0;
}

}  // namespace ecosockd
