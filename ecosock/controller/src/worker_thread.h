// The worker thread that serves every agent socket, and the main thread's
// accept and hand-over.
#ifndef ECOSOCK_CONTROLLER_WORKER_THREAD_H
#define ECOSOCK_CONTROLLER_WORKER_THREAD_H

#include <signal.h>

namespace ecosockd {

int initializeWorkerThreads();
int processECOSOCKConnection(const siginfo_t* info, int signal, int listenFd);
// Accepts, without waiting, connections that queued before the listening
// socket raised signals for them.
void acceptQueuedConnections(int listenFd);
// The listening socket, for the worker's recovery after lost signals.
void rememberListeningSocket(int fd);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_WORKER_THREAD_H
