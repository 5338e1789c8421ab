// The server address of a connect, in the form the session records it.
#include "socket_address.h"

#include <netinet/in.h>
#include <string.h>

namespace {

constexpr socklen_t kIpv4Length = 8;   // family, port, address
constexpr socklen_t kIpv6Length = 24;  // family, port, flow info, address
constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

bool ipv4AddressBytes(const struct sockaddr* addr, socklen_t len, unsigned char* out) {
  if (addr == nullptr || len < static_cast<socklen_t>(sizeof(sa_family_t))) return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(addr);
  if (addr->sa_family == AF_INET && len >= kIpv4Length) {
    memcpy(out, bytes + 2, kAddressBytes);
    return true;
  }
  if (addr->sa_family == AF_INET6 && len >= kIpv6Length &&
      memcmp(bytes + 8, kMappedPrefix, sizeof kMappedPrefix) == 0) {
    memcpy(out, bytes + 2, 2);
    memcpy(out + 2, bytes + 20, 4);
    return true;
  }
  return false;
}
