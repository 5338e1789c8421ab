// The per-application cache file of learnt server timeouts.
#ifndef ECOSOCK_AGENT_CACHE_FILE_H
#define ECOSOCK_AGENT_CACHE_FILE_H

#include <pthread.h>
#include <stdio.h>

#include "vtx/export.h"

constexpr size_t kCachePathSize = 1280;
constexpr size_t kCacheLineSize = 1024;
constexpr unsigned long kCachePeriod = 259200;  // three days, in seconds
constexpr const char* kDefaultCachePath = "/data/data/localCache.txt";

extern "C" {

VTX_EXPORT extern char localCachePath[kCachePathSize];
VTX_EXPORT extern unsigned long initialStartTime;

// Both run with schedLock held (or before any other thread uses the cache);
// the agent's own dumps go through requestCacheDump instead.
// 0 loaded or restarted; -1 when the file could not be opened.
VTX_EXPORT int loadCacheDB(const char* defaultPath);
// 0 written; -1 when the cache is empty or the file cannot be written.
VTX_EXPORT int dumpCacheDB(const char* defaultPath);
// Dumps the cache when no other thread is using it.
VTX_EXPORT void sigintHandler(void);

}  // extern "C"

// The cache file's content as a dump writes it.
struct CacheText {
  char* text;
  size_t size;
};
// Caller holds schedLock. false when the cache is empty: a dump then writes
// nothing. A dump that finds the three-day period over empties the cache and
// starts a new period here.
bool takeCacheText(CacheText* out);
// Guards the writing of the cache file, which is done without schedLock;
// taken after schedLock, never before it.
extern pthread_mutex_t cacheFileLock;
// Writes text to the process's cache file through a synced temporary file
// and frees it; caller holds cacheFileLock. 0, or -1 when it was not written.
int writeCacheText(const char* defaultPath, CacheText* text);

// Reads an open cache file into the timeout cache: 0, or -1 when the file's
// period is over (nothing is loaded then).
int readCacheFile(FILE* file);

// The cache file of the process pid into out, or defaultPath when the
// process's name cannot be read or is not a plain directory name.
void buildCachePath(int pid, const char* defaultPath, char* out, size_t size);

// Removes what dumps of processes that are gone left beside the cache file
// at path: "<path>.<pid>.tmp" of a pid no process has. Another process's
// dump in progress is left alone.
void removeStaleTempFiles(const char* path);

#endif
