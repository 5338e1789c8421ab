// The shared timeout table: kept in memory only, bounded by use.
#include "global_cache.h"

#include <new>

#include "session_queue.h"

namespace ecosockd {

GlobalCache* getGlobalCache() {
  static GlobalCache* instance = [] {
    GlobalCache* cache = new (std::nothrow) GlobalCache();
    if (cache != nullptr) {
      cache->timeouts.max_load_factor(1.0f);
      cache->timeouts.reserve(kMaxGlobalCacheEntries);
    }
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
  cache->byUse.splice(cache->byUse.begin(), cache->byUse, entry->second);
  *timeout = entry->second->second;
  return kCacheFound;
}

int globalCacheStore(const char* key, int timeout) {
  GlobalCache* cache = getGlobalCache();
  if (cache == nullptr || key == nullptr) return kCacheFound;
  GlobalLockHold hold;
  auto entry = cache->timeouts.find(key);
  if (entry != cache->timeouts.end()) {
    entry->second->second = timeout;
    cache->byUse.splice(cache->byUse.begin(), cache->byUse, entry->second);
    return kCacheFound;
  }
  if (cache->timeouts.size() >= kMaxGlobalCacheEntries) {
    cache->timeouts.erase(cache->byUse.back().first);
    cache->byUse.pop_back();
  }
  cache->byUse.emplace_front(key, timeout);
  cache->timeouts.emplace(key, cache->byUse.begin());
  return kCacheFound;
}

}  // namespace ecosockd
