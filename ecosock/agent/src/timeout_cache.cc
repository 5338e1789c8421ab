// The local timeout cache, an unbalanced search tree ordered by key.
#include "timeout_cache.h"

#include <stdlib.h>
#include <string.h>

#include "agent_log.h"

namespace {

int entryCount = 0;

// The link where key is or would be.
TimeoutCacheEntry** linkOf(TimeoutCacheEntry** root, const char* key) {
  TimeoutCacheEntry** link = root;
  while (*link != nullptr) {
    int order = strcmp(key, (*link)->key);
    if (order == 0) break;
    link = order > 0 ? &(*link)->greater : &(*link)->smaller;
  }
  return link;
}

TimeoutCacheEntry* newEntry(char* host, char* key, int timeout) {
  if (entryCount >= kCacheEntryLimit) return nullptr;
  TimeoutCacheEntry* entry = static_cast<TimeoutCacheEntry*>(calloc(1, sizeof(TimeoutCacheEntry)));
  if (entry == nullptr) return nullptr;
  entry->key = key;
  entry->host = host;
  entry->timeout = timeout;
  entry->reconnectGap = -1;
  ++entryCount;
  return entry;
}

void freeTree(TimeoutCacheEntry* entry) {
  if (entry == nullptr) return;
  freeTree(entry->greater);
  freeTree(entry->smaller);
  free(entry->key);
  free(entry->host);
  free(entry);
  --entryCount;
}

}  // namespace

extern "C" {

TimeoutCacheEntry* timeoutCache = nullptr;

int insertToLocalTimeoutCache(TimeoutCacheEntry** root, char* host, char* key, int timeout) {
  if (root == nullptr || key == nullptr) return -2;
  TimeoutCacheEntry** link = linkOf(root, key);
  if (*link != nullptr) {
    (*link)->timeout = timeout;
    return -1;
  }
  TimeoutCacheEntry* entry = newEntry(host, key, timeout);
  if (entry == nullptr) {
    if (entryCount < kCacheEntryLimit) AGENT_LOGE("Error in allocating memory");
    return -2;
  }
  *link = entry;
  return 0;
}

int updateLocalTimeoutCache(TimeoutCacheEntry** root, char* key, int time) {
  if (root == nullptr || key == nullptr) return -2;
  TimeoutCacheEntry** link = linkOf(root, key);
  if (*link != nullptr) {
    (*link)->lastCloseTime = time;
    return -1;
  }
  TimeoutCacheEntry* entry = newEntry(nullptr, key, 0);
  if (entry == nullptr) {
    if (entryCount < kCacheEntryLimit) AGENT_LOGE("Error in allocating memory");
    return -2;
  }
  entry->lastCloseTime = time;
  entry->batchCloseCount = 1;
  *link = entry;
  return 0;
}

TimeoutCacheEntry* findFromLocalTimeoutCache(TimeoutCacheEntry** root, const char* key) {
  if (root == nullptr || key == nullptr) return nullptr;
  return *linkOf(root, key);
}

void isServerInitiatedClose(TimeoutCacheEntry* root, const char* host, int* flag) {
  if (root == nullptr || host == nullptr || flag == nullptr) return;
  if (root->host != nullptr && root->timeout != 0 && strcmp(root->host, host) == 0) *flag = 1;
  isServerInitiatedClose(root->smaller, host, flag);
  isServerInitiatedClose(root->greater, host, flag);
}

int countNodesFromTimeoutCache(TimeoutCacheEntry* root) {
  if (root == nullptr) return 0;
  return 1 + countNodesFromTimeoutCache(root->smaller) + countNodesFromTimeoutCache(root->greater);
}

void clearLocalTimeoutCache(TimeoutCacheEntry** root) {
  if (root == nullptr) return;
  freeTree(*root);
  *root = nullptr;
}

void printLocalTimeoutCache(TimeoutCacheEntry* root) {
  if (root == nullptr) return;
  printLocalTimeoutCache(root->smaller);
  printLocalTimeoutCache(root->greater);
}

}  // extern "C"
