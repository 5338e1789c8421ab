// The DNS cache, an unbalanced search tree ordered by address text.
#include "dns_cache.h"

#include <stdlib.h>
#include <string.h>

#include "agent_log.h"
#include "timeout_cache.h"

static int dnsEntryCount = 0;

extern "C" {

DNSCacheEntry* dnsCache = nullptr;

int insertToDNSCache(DNSCacheEntry** root, char* ip, char* name) {
  if (root == nullptr || ip == nullptr) return -2;
  DNSCacheEntry** link = root;
  while (*link != nullptr) {
    int order = strcmp(ip, (*link)->ip);
    if (order == 0) return -1;
    link = order > 0 ? &(*link)->greater : &(*link)->smaller;
  }
  if (dnsEntryCount >= kCacheEntryLimit) return -2;
  DNSCacheEntry* entry = static_cast<DNSCacheEntry*>(calloc(1, sizeof(DNSCacheEntry)));
  if (entry == nullptr) {
    AGENT_LOGE("Error in allocating memory");
    return -2;
  }
  entry->ip = ip;
  entry->domainName = name;
  *link = entry;
  ++dnsEntryCount;
  return 0;
}

DNSCacheEntry* getDomainName(DNSCacheEntry* root, const char* ip) {
  if (ip == nullptr) return nullptr;
  DNSCacheEntry* entry = root;
  while (entry != nullptr) {
    int order = strcmp(ip, entry->ip);
    if (order == 0) return entry;
    entry = order > 0 ? entry->greater : entry->smaller;
  }
  return nullptr;
}

void printDNSCache(DNSCacheEntry* root) {
  if (root == nullptr) return;
  printDNSCache(root->smaller);
  printDNSCache(root->greater);
}

}  // extern "C"
