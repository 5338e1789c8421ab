// Feeding getaddrinfo's answers into the DNS cache.
#ifndef ECOSOCK_AGENT_DNS_FEED_H
#define ECOSOCK_AGENT_DNS_FEED_H

#include <netdb.h>

// Every IPv4 answer of list becomes address -> node, unless node is that
// address itself.
void feedDnsCache(const char* node, const struct addrinfo* list);

#endif
