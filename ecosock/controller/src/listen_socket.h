// The controller's listening socket.
#ifndef ECOSOCK_CONTROLLER_LISTEN_SOCKET_H
#define ECOSOCK_CONTROLLER_LISTEN_SOCKET_H

namespace ecosockd {

// Replaces any socket at path with a new listening one; its descriptor, or -1.
int create_socket(const char* path);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_LISTEN_SOCKET_H
