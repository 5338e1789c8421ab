// Binding the agents' rendezvous path. An older controller's socket file is
// removed first, so the newest controller takes over new connections.
#include "listen_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "controller_log.h"
#include "ecosock/protocol.h"

namespace ecosockd {

int create_socket(const char* path) {
  unlink(path);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) {
    GC_LOG("Error in creating socket");
    return -1;
  }
  // The path removed above is the one bound; one too long for the address
  // fails the bind rather than naming another socket.
  struct sockaddr_un addr;
  socklen_t length = ecosock::buildSocketAddress(&addr, path);
  if (length == 0 || bind(fd, reinterpret_cast<struct sockaddr*>(&addr), length) != 0) {
    GC_LOG("Error in binding the socket,");
    unlink(path);
    close(fd);
    return -1;
  }
  if (listen(fd, ecosock::kListenBacklog) != 0) {
    GC_LOG("Error in listening socket");
    unlink(path);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace ecosockd
