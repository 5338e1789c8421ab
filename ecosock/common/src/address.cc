// Address of the controller's listening socket.
#include <stdio.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace ecosock {

static_assert(sizeof(struct sockaddr_un) >= kAddressLength, "sockaddr_un too small");

socklen_t buildSocketAddress(struct sockaddr_un* addr, const char* path) {
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  if (path == nullptr) return 0;
  int len = snprintf(addr->sun_path, sizeof(addr->sun_path), "%s", path);
  // A cut path would name another socket.
  if (len < 0 || static_cast<size_t>(len) >= sizeof(addr->sun_path)) {
    memset(addr->sun_path, 0, sizeof(addr->sun_path));
    return 0;
  }
  return kAddressLength;
}

socklen_t buildControllerAddress(struct sockaddr_un* addr) {
  return buildSocketAddress(addr, kSocketPath);
}

}  // namespace ecosock
