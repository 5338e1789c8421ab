#ifndef WAKESCOPE_CONTROL_H
#define WAKESCOPE_CONTROL_H

#include "control_message.h"

// The control socket: one message per connection, served on the main thread.

int createControlSocket();  // the listening descriptor, or -1
// Reads one message from an accepted connection and carries out its action.
void handleClient(int fd);
void dispatchAction(const ControlMessage& message);
[[noreturn]] void acceptLoop(int listen_fd);

#endif
