// The least one thread can do to answer agents: poll every connection and
// echo each read's lines back with one write. Run in place of ecosockd, it
// shows the ceiling the machine sets on any one-thread controller.
#ifndef TOOLS_ECOSOCK_LOAD_REFERENCE_SERVER_H
#define TOOLS_ECOSOCK_LOAD_REFERENCE_SERVER_H

#include <atomic>

// Binds the protocol socket path and serves until *stop is set; false when
// the socket cannot be made.
bool startReferenceServer(const std::atomic<bool>* stop);
void stopReferenceServer();

#endif
