// Server closes learnt but not yet reported to the controller (200): what the
// report needs, kept apart from the session, which close() or the state
// monitor removes right after learning.
#ifndef ECOSOCK_AGENT_PENDING_REPORTS_H
#define ECOSOCK_AGENT_PENDING_REPORTS_H

#include <stddef.h>

// Both with schedLock held. A full table gives up its oldest report.
void keepPendingReport(int connId, const char* ip, int port, int timeout);
// The oldest report kept for connId, removed from the table; false if none.
bool takePendingReport(int connId, char* ip, size_t ipSize, int* port, int* timeout);

#endif  // ECOSOCK_AGENT_PENDING_REPORTS_H
