// Taking every pending connection off the listening socket, and taking the
// backlog up again once descriptors that had run out are freed.
#ifndef ECOSOCK_CONTROLLER_ACCEPT_BACKLOG_H
#define ECOSOCK_CONTROLLER_ACCEPT_BACKLOG_H

namespace ecosockd {

// The next connection of the (non-blocking) listening socket, or -1. errno is
// then EAGAIN when the backlog is empty; any other failure has been logged
// under logName.
int acceptNext(int listenFd, const char* logName);

// Called after an agent socket is closed: when an accept last failed for want
// of descriptors, the main thread is told to try the backlog again.
void resumeStalledBacklog();

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_ACCEPT_BACKLOG_H
