// The DNS cache: the host name each server address was resolved from.
#ifndef ECOSOCK_AGENT_DNS_CACHE_H
#define ECOSOCK_AGENT_DNS_CACHE_H

#include "vtx/export.h"

extern "C" {

struct DNSCacheEntry {
  char* domainName;
  char* ip;
  DNSCacheEntry* greater;
  DNSCacheEntry* smaller;
};

// Guarded by schedLock.
VTX_EXPORT extern DNSCacheEntry* dnsCache;

// 0 inserted (takes both texts); -1 address present (nothing changed, the
// caller frees its texts); -2 refused.
VTX_EXPORT int insertToDNSCache(DNSCacheEntry** root, char* ip, char* name);
VTX_EXPORT DNSCacheEntry* getDomainName(DNSCacheEntry* root, const char* ip);
VTX_EXPORT void printDNSCache(DNSCacheEntry* root);

}  // extern "C"

#endif
