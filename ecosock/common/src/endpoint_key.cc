// The endpoint key both sides use to name a server endpoint.
#include <stdio.h>

#include "ecosock/protocol.h"

namespace ecosock {

int formatEndpointKey(char* out, size_t size, const char* ip, int port) {
  if (out == nullptr || size == 0) return -1;
  out[0] = '\0';
  if (ip == nullptr) return -1;
  int len = snprintf(out, size, kEndpointKeyFormat, ip, port);
  // A cut key could name another endpoint, so an over-long one is refused.
  if (len < 0 || static_cast<size_t>(len) >= size) {
    out[0] = '\0';
    return -1;
  }
  return len;
}

}  // namespace ecosock
