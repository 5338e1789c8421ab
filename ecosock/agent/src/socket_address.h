// The server address of a connect, in the form the session records it.
#ifndef ECOSOCK_AGENT_SOCKET_ADDRESS_H
#define ECOSOCK_AGENT_SOCKET_ADDRESS_H

#include <sys/socket.h>

// The port field and the four address bytes of an IPv4 socket address.
constexpr int kAddressBytes = 6;

// Fills out from an AF_INET address, or from an AF_INET6 one of the form
// ::ffff:a.b.c.d; false for any other address or one shorter than its family
// needs.
bool ipv4AddressBytes(const struct sockaddr* addr, socklen_t len, unsigned char* out);

#endif
