// The shared timeout table: kept in memory only, never aged.
#include "global_cache.h"

#include <new>

#include "session_queue.h"

namespace ecosockd {

GlobalCache* getGlobalCache() {
  static GlobalCache* instance = [] {
    GlobalCache* cache = new (std::nothrow) GlobalCache();
    if (cache != nullptr) cache->timeouts.max_load_factor(1.0f);
    return cache;
  }();
  return instance;
}

int globalCacheLookup(const char* key, int* timeout) {
  GlobalCache* cache = getGlobalCache();
  if (cache == nullptr || key == nullptr || key[0] == '\0') return kCacheNotFound;
  GlobalLockHold hold;
  auto entry = cache->timeouts.find(key);
  if (entry == cache->timeouts.end()) return kCacheNotFound;
  *timeout = entry->second;
  return kCacheFound;
}

int globalCacheStore(const char* key, int timeout) {
  GlobalCache* cache = getGlobalCache();
  if (cache == nullptr || key == nullptr) return kCacheFound;
  GlobalLockHold hold;
  cache->timeouts[key] = timeout;
  return kCacheFound;
}

}  // namespace ecosockd
