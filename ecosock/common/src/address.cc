// Address of the controller's listening socket.
#include <stdio.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace ecosock {

static_assert(sizeof(struct sockaddr_un) >= kAddressLength, "sockaddr_un too small");

socklen_t buildControllerAddress(struct sockaddr_un* addr) {
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  snprintf(addr->sun_path, sizeof(addr->sun_path), "%s", kSocketPath);
  return kAddressLength;
}

}  // namespace ecosock
