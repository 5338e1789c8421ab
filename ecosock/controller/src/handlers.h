// The controller's answers to the four agent messages, and the batch closure.
#ifndef ECOSOCK_CONTROLLER_HANDLERS_H
#define ECOSOCK_CONTROLLER_HANDLERS_H

namespace ecosockd {

// Urgent requests (below this guard timeout, seconds) are flushed at once.
constexpr int kUrgentInterArrival = 5;
// A request this close (seconds) to the last flush joins it at once.
constexpr int kFlushJoinWindow = 4;

int __queryTimeout(int appId, int connId, const char* ip, int port);
int __updateTimeout(int appId, int connId, const char* ip, int port, int timeout);
int __registerBatchClose(int appId, int interArrivalTime, int pid);
int __deregisterTCPSession(int appId, int connId, int pid);

// Sends 400 to every pending agent; always 0.
int ecosock_multicast_BatchClosure();

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_HANDLERS_H
