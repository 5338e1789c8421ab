// What the agent does with the controller's messages.
#ifndef ECOSOCK_AGENT_CONTROLLER_ANSWERS_H
#define ECOSOCK_AGENT_CONTROLLER_ANSWERS_H

#include "tcp_session.h"
#include "vtx/export.h"

extern "C" {

// 1 while a batch close request sent to the controller is outstanding.
VTX_EXPORT extern int registerBatchFlag;
// Sessions closed by batch closes.
VTX_EXPORT extern int globalCloseCount;

// A 100 answer: the session's server timeout becomes the answered value, a
// non-zero one is cached and the cache file rewritten. 0, or -2.
VTX_EXPORT int updateServerTimeoutToLocalCache(int connId, int timeout);
// A 400: the outstanding request is answered and the marked sessions closed.
VTX_EXPORT int processBatchRequest(int gcSock, int value);
// Shuts down, records and forgets every marked session. 0, or -2.
VTX_EXPORT int executeBatchClose(TCPSession** list, int gcSock);

}  // extern "C"

#endif
