// The flush: one 400 to every agent that asked for a batch close.
#include <time.h>

#include <vector>

#include "agent_delivery.h"
#include "ecosock/protocol.h"
#include "handlers.h"
#include "session_queue.h"

namespace ecosockd {

int ecosock_multicast_BatchClosure() {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return 0;
  GlobalLockHold hold;
  // Every query with a connection flushes; most find nobody pending.
  if (queue->pendingBatchSet.empty()) return 0;
  char message[ecosock::kMessageSize] = {};
  int length = ecosock::formatBatchClosure(message, sizeof message);
  if (length <= 0) return 0;
  std::vector<int> recipients(queue->pendingBatchSet.begin(), queue->pendingBatchSet.end());
  queue->pendingBatchSet.clear();
  for (int appId : recipients) {
    queueForAgentLocked(queue, appId, message, static_cast<size_t>(length));
    sendToAgentLocked(queue, appId);
  }
  queue->lastFlushTime = static_cast<int>(time(nullptr));
  return 0;
}

}  // namespace ecosockd
