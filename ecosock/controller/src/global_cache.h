// The server idle timeouts every agent has reported, by endpoint key.
#ifndef ECOSOCK_CONTROLLER_GLOBAL_CACHE_H
#define ECOSOCK_CONTROLLER_GLOBAL_CACHE_H

#include <stddef.h>

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace ecosockd {

// Far more servers than the selected applications talk to; beyond it an
// agent reporting invented endpoints would only grow the daemon, so the
// endpoint used least recently makes room.
constexpr size_t kMaxGlobalCacheEntries = 4096;

struct GlobalCache {
  // Most recently used first.
  std::list<std::pair<std::string, int>> byUse;
  std::unordered_map<std::string, std::list<std::pair<std::string, int>>::iterator> timeouts;
};

constexpr int kCacheFound = 0;
constexpr int kCacheNotFound = 1;

// Created on first use; null only when it cannot be allocated.
GlobalCache* getGlobalCache();

// Each takes globalLock for its own duration. A lookup that finds its key
// and every store count as a use.
int globalCacheLookup(const char* key, int* timeout);
int globalCacheStore(const char* key, int timeout);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_GLOBAL_CACHE_H
