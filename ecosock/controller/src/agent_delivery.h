// Answers and batch closures reach an agent through its unsent bytes, so a
// full socket loses none of them and none overtakes another.
#ifndef ECOSOCK_CONTROLLER_AGENT_DELIVERY_H
#define ECOSOCK_CONTROLLER_AGENT_DELIVERY_H

#include <stddef.h>

#include "session_queue.h"

namespace ecosockd {

// Queues one message for an open agent (nothing for any other number). An
// agent whose unsent bytes would pass the bound has stopped reading: it is
// closed, with the log line of a failed write. The caller holds globalLock.
void queueForAgentLocked(SessionQueue* queue, int appId, const char* text, size_t length);

// Writes an agent's unsent bytes with one write; what the socket does not
// take waits for its next writable signal. A peer that is gone (EPIPE) is
// closed with the log line of the message that failed. The caller holds
// globalLock.
void sendToAgentLocked(SessionQueue* queue, int appId);

// The same, each taking globalLock.
void queueForAgent(int appId, const char* text, size_t length);
void sendToAgent(int appId);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_AGENT_DELIVERY_H
