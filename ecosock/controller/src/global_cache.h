// The server idle timeouts every agent has reported, by endpoint key.
#ifndef ECOSOCK_CONTROLLER_GLOBAL_CACHE_H
#define ECOSOCK_CONTROLLER_GLOBAL_CACHE_H

#include <string>
#include <unordered_map>

namespace ecosockd {

struct GlobalCache {
  std::unordered_map<std::string, int> timeouts;
};

constexpr int kCacheFound = 0;
constexpr int kCacheNotFound = 1;

// Created on first use; null only when it cannot be allocated.
GlobalCache* getGlobalCache();

// Each takes globalLock for its own duration.
int globalCacheLookup(const char* key, int* timeout);
int globalCacheStore(const char* key, int timeout);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_GLOBAL_CACHE_H
