// Feeding getaddrinfo's answers into the DNS cache.
#include "dns_feed.h"

#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "agent_log.h"
#include "agent_state.h"
#include "dns_cache.h"
#include "ecosock/protocol.h"

namespace {

// Host names are at most 253 characters; a longer node is no name to keep.
constexpr size_t kNameMax = 1024;

}  // namespace

void feedDnsCache(const char* node, const struct addrinfo* list) {
  for (const struct addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addr == nullptr ||
        ai->ai_addrlen < static_cast<socklen_t>(sizeof(struct sockaddr_in))) {
      continue;
    }
    char* ip = static_cast<char*>(malloc(ecosock::kAgentIpSize));
    if (ip == nullptr) {
      ECOSOCK_LOGE("[%s] Memory Allocation Failure for ip", "getaddrinfo");
      return;
    }
    const unsigned char* a = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const struct sockaddr_in*>(ai->ai_addr)->sin_addr);
    snprintf(ip, ecosock::kAgentIpSize, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    char* name = strndup(node, kNameMax);
    int rc = -1;
    if (name != nullptr && strcmp(name, ip) != 0) {
      pthread_mutex_lock(&schedLock);
      rc = insertToDNSCache(&dnsCache, ip, name);
      pthread_mutex_unlock(&schedLock);
    }
    if (rc != 0) {
      free(ip);
      free(name);
    }
  }
}
