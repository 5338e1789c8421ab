// Loading and writing the cache file. A write goes to a file of its own in
// the same directory that then replaces the cache file, so a crash leaves
// either the old content or the new one.
#include "cache_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "agent_state.h"
#include "timeout_cache.h"

namespace {

constexpr size_t kTempPathSize = kCachePathSize + 32;

// Greatest key first.
void writeEntries(FILE* file, const TimeoutCacheEntry* entry) {
  if (entry == nullptr) return;
  writeEntries(file, entry->greater);
  if (entry->host != nullptr && entry->key != nullptr && entry->timeout != 0) {
    fprintf(file, "%s|%s|%d\n", entry->host, entry->key, entry->timeout);
  }
  writeEntries(file, entry->smaller);
}

struct Replacement {
  FILE* file;
  char tempPath[kTempPathSize];
};

// Two processes of one application share the file, so the temporary name
// carries the process id (see removeStaleTempFiles).
bool beginReplacement(const char* path, Replacement* out) {
  int len = snprintf(out->tempPath, sizeof out->tempPath, "%s.%d.tmp", path, getpid());
  if (len < 0 || static_cast<size_t>(len) >= sizeof out->tempPath) return false;
  int fd = open(out->tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  out->file = fdopen(fd, "w");
  if (out->file == nullptr) {
    close(fd);
    unlink(out->tempPath);
    return false;
  }
  return true;
}

// The content reaches the disk before the name does: after a power loss
// the file is the old one or the new one, never an empty one.
bool finishReplacement(Replacement* r, const char* path) {
  bool written = fflush(r->file) == 0 && !ferror(r->file) && fsync(fileno(r->file)) == 0;
  written = fclose(r->file) == 0 && written;
  if (written && rename(r->tempPath, path) == 0) return true;
  unlink(r->tempPath);
  return false;
}

int writeHeaderOnly(const char* path, unsigned long start) {
  Replacement r;
  if (!beginReplacement(path, &r)) return -1;
  fprintf(r.file, "%lu\n", start);
  return finishReplacement(&r, path) ? 0 : -1;
}

}  // namespace

extern "C" {

int loadCacheDB(const char* defaultPath) {
  int savedErrno = errno;
  buildCachePath(pid, defaultPath, localCachePath, sizeof localCachePath);
  removeStaleTempFiles(localCachePath);
  int rc = 0;
  FILE* file = fopen(localCachePath, "r+e");
  if (file == nullptr) {
    file = fopen(localCachePath, "w+e");
    if (file != nullptr) fclose(file);
    // A new file starts a period now; left at 0, the first dump would write
    // a period start that no later load ever finds over.
    if (initialStartTime == 0) initialStartTime = static_cast<unsigned long>(time(nullptr));
    rc = -1;
  } else {
    if (readCacheFile(file) == -1) {
      unsigned long now = static_cast<unsigned long>(time(nullptr));
      initialStartTime = now;
      writeHeaderOnly(localCachePath, now);
    }
    fclose(file);
  }
  errno = savedErrno;
  return rc;
}

int dumpCacheDB(const char* defaultPath) {
  if (timeoutCache == nullptr) return -1;
  int savedErrno = errno;
  buildCachePath(pid, defaultPath, localCachePath, sizeof localCachePath);
  unsigned long now = static_cast<unsigned long>(time(nullptr));
  int rc = 0;
  // Unsigned on purpose: a start later than now ends the period too.
  if (initialStartTime != 0 && now - initialStartTime > kCachePeriod - 1) {
    clearLocalTimeoutCache(&timeoutCache);
    initialStartTime = now;
    rc = writeHeaderOnly(localCachePath, now);
  } else {
    Replacement r;
    rc = -1;
    if (beginReplacement(localCachePath, &r)) {
      fprintf(r.file, "%lu\n", initialStartTime);
      writeEntries(r.file, timeoutCache);
      rc = finishReplacement(&r, localCachePath) ? 0 : -1;
    }
  }
  errno = savedErrno;
  return rc;
}

void sigintHandler(void) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", pid);
  FILE* status = fopen(path, "re");
  if (status != nullptr) {
    char line[kCacheLineSize];
    while (fgets(line, sizeof line, status) != nullptr) {
    }
    fclose(status);
  }
  // Walking the cache while another thread changes it could touch freed
  // entries; a dump is skipped while the cache is in use.
  if (pthread_mutex_trylock(&schedLock) != 0) return;
  dumpCacheDB(kDefaultCachePath);
  pthread_mutex_unlock(&schedLock);
}

}  // extern "C"
