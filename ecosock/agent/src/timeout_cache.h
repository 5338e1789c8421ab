// The local timeout cache: what the agent knows about each server endpoint.
#ifndef ECOSOCK_AGENT_TIMEOUT_CACHE_H
#define ECOSOCK_AGENT_TIMEOUT_CACHE_H

#include "vtx/export.h"

// The caches hold at most this many entries each, so a huge cache file or a
// long-lived application cannot grow them (or their recursive walks) without
// bound; inserts beyond it are refused as failed allocations are.
constexpr int kCacheEntryLimit = 1024;

extern "C" {

struct TimeoutCacheEntry {
  char* key;   // endpoint key "%s_%d"
  char* host;  // host name or ip text; may be null
  int timeout;
  int lifetime;
  int lastCloseTime;
  int reconnectGap;
  int batchCloseCount;
  TimeoutCacheEntry* greater;
  TimeoutCacheEntry* smaller;
};

// Guarded by schedLock.
VTX_EXPORT extern TimeoutCacheEntry* timeoutCache;

// 0 inserted (the entry takes host and key); -1 key present (its timeout
// set, the caller keeps its texts); -2 refused.
VTX_EXPORT int insertToLocalTimeoutCache(TimeoutCacheEntry** root, char* host, char* key,
                                         int timeout);
// 0 inserted (takes key; host null, timeout 0, batchCloseCount 1); -1 key
// present (its lastCloseTime set); -2 refused.
VTX_EXPORT int updateLocalTimeoutCache(TimeoutCacheEntry** root, char* key, int time);
VTX_EXPORT TimeoutCacheEntry* findFromLocalTimeoutCache(TimeoutCacheEntry** root,
                                                        const char* key);
// Sets *flag to 1 when an entry has host and a non-zero timeout.
VTX_EXPORT void isServerInitiatedClose(TimeoutCacheEntry* root, const char* host, int* flag);
VTX_EXPORT int countNodesFromTimeoutCache(TimeoutCacheEntry* root);
VTX_EXPORT void clearLocalTimeoutCache(TimeoutCacheEntry** root);
VTX_EXPORT void printLocalTimeoutCache(TimeoutCacheEntry* root);

}  // extern "C"

#endif
