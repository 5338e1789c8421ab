// The agent's side of the protocol with the controller daemon.
#ifndef ECOSOCK_AGENT_CONTROLLER_PROTOCOL_H
#define ECOSOCK_AGENT_CONTROLLER_PROTOCOL_H

#include "vtx/export.h"

// processGlobalSchedulerResponse's result when the controller closed the
// connection: the socket stays readable, so the reader must stop waiting on it.
constexpr int kControllerEndOfStream = 1;

extern "C" {

VTX_EXPORT extern int gcSockfd;  // -1 while not connected
VTX_EXPORT extern int noOfRequest;
VTX_EXPORT extern int noOfResponse;
VTX_EXPORT extern unsigned long totalSentBytes;
VTX_EXPORT extern unsigned long totalRecvdBytes;

// The connected descriptor, or -1.
VTX_EXPORT int connectToGlobalScheduler(const char* path);
// 100 and 200 for the session of connId; 0 when sent, -1 otherwise. A write
// that fails with EBADF or EPIPE takes the agent off-hook.
VTX_EXPORT int queryTimeout(int* gcSock, int connId);
VTX_EXPORT int updateTimeout(int* gcSock, int connId);
// 300 and 500; 0 when sent, -1 otherwise.
VTX_EXPORT int registerBatchClose(int gcSock, int interArrivalTime);
VTX_EXPORT int deregisterConnection(int gcSock, int connId);
// One read from the controller and the handling of its complete lines: 0, -1
// when the read failed, kControllerEndOfStream at end of stream.
VTX_EXPORT int processGlobalSchedulerResponse(int gcSock);

}  // extern "C"

#endif
