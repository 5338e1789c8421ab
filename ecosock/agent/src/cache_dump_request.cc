// Handing cache file dumps to the TCP state monitor's thread.
#include "cache_dump_request.h"

#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include "agent_process.h"
#include "agent_state.h"
#include "cache_file.h"
#include "state_monitor_wake.h"

namespace {

int dumpRequested = 0;

// At exit a lock is waited for a while only: the thread holding it may be
// stopped, and the process must end all the same.
constexpr int kExitLockTries = 200;
constexpr long kExitLockPauseNs = 10 * 1000 * 1000;

bool lockSoon(pthread_mutex_t* lock) {
  for (int tries = 0; tries < kExitLockTries; ++tries) {
    if (pthread_mutex_trylock(lock) == 0) return true;
    struct timespec pause = {0, kExitLockPauseNs};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// Makes the requested dump; lock takes schedLock and then cacheFileLock.
void dumpAsRequested(bool (*lock)(pthread_mutex_t*)) {
  if (__atomic_exchange_n(&dumpRequested, 0, __ATOMIC_SEQ_CST) == 0) return;
  if (!lock(&schedLock)) return;
  CacheText text;
  bool taken = takeCacheText(&text);
  // Taken before schedLock is let go: contents are written in the order
  // they were taken, also beside a dump made at once elsewhere.
  if (taken && !lock(&cacheFileLock)) {
    free(text.text);
    taken = false;
  }
  pthread_mutex_unlock(&schedLock);
  if (!taken) return;
  writeCacheText(kDefaultCachePath, &text);
  pthread_mutex_unlock(&cacheFileLock);
}

bool lockNow(pthread_mutex_t* lock) { return pthread_mutex_lock(lock) == 0; }

}  // namespace

void requestCacheDump() {
  __atomic_store_n(&dumpRequested, 1, __ATOMIC_SEQ_CST);
  if (wakeStateMonitor()) return;
  __atomic_store_n(&dumpRequested, 0, __ATOMIC_SEQ_CST);
  dumpCacheDB(kDefaultCachePath);
}

bool cacheDumpRequested() { return __atomic_load_n(&dumpRequested, __ATOMIC_SEQ_CST) != 0; }

void runRequestedDump() { dumpAsRequested(lockNow); }

void finishCacheDumps() {
  // Only the agent's own process: a forked child has no monitor, and the
  // locks may be held for ever by a thread it did not inherit.
  if (!inAgentProcess()) return;
  // A dump under way ends first; then one still requested is made here.
  if (lockSoon(&cacheFileLock)) pthread_mutex_unlock(&cacheFileLock);
  dumpAsRequested(lockSoon);
}
