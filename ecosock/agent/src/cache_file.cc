// Loading and writing the cache file. A write goes to a file of its own in
// the same directory that then replaces the cache file, so a crash leaves
// either the old content or the new one.
#include "cache_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "agent_state.h"
#include "timeout_cache.h"

namespace {

constexpr size_t kTempPathSize = kCachePathSize + 32;

// The length of one entry's line, or its line itself into out; "" for an
// entry that is not written.
int entryLine(const TimeoutCacheEntry* entry, char* out, size_t size) {
  if (entry->host == nullptr || entry->key == nullptr || entry->timeout == 0) {
    if (size > 0) out[0] = '\0';
    return 0;
  }
  return snprintf(out, size, "%s|%s|%d\n", entry->host, entry->key, entry->timeout);
}

size_t entriesSize(const TimeoutCacheEntry* entry) {
  if (entry == nullptr) return 0;
  int line = entryLine(entry, nullptr, 0);
  return entriesSize(entry->greater) + (line > 0 ? static_cast<size_t>(line) : 0) +
         entriesSize(entry->smaller);
}

// Greatest key first; *at moves past what was written.
void writeEntries(const TimeoutCacheEntry* entry, char* text, size_t size, size_t* at) {
  if (entry == nullptr) return;
  writeEntries(entry->greater, text, size, at);
  int line = entryLine(entry, text + *at, size - *at);
  if (line > 0) *at += static_cast<size_t>(line);
  writeEntries(entry->smaller, text, size, at);
}

bool formatCache(unsigned long start, bool withEntries, CacheText* out) {
  char header[32];
  int headerLength = snprintf(header, sizeof header, "%lu\n", start);
  size_t size = static_cast<size_t>(headerLength) + (withEntries ? entriesSize(timeoutCache) : 0);
  out->text = static_cast<char*>(malloc(size + 1));
  if (out->text == nullptr) return false;
  memcpy(out->text, header, static_cast<size_t>(headerLength) + 1);
  size_t at = static_cast<size_t>(headerLength);
  if (withEntries) writeEntries(timeoutCache, out->text, size + 1, &at);
  out->size = at;
  return true;
}

// Two processes of one application share the file, so the temporary name
// carries the process id (see removeStaleTempFiles). The content reaches the
// disk before the name does: after a power loss the file is the old one or
// the new one, never an empty one.
int replaceFile(const char* path, const char* text, size_t size) {
  char tempPath[kTempPathSize];
  int len = snprintf(tempPath, sizeof tempPath, "%s.%d.tmp", path, getpid());
  if (len < 0 || static_cast<size_t>(len) >= sizeof tempPath) return -1;
  int fd = open(tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(tempPath);
    return -1;
  }
  bool written = fwrite(text, 1, size, file) == size && fflush(file) == 0 && !ferror(file) &&
                 fsync(fileno(file)) == 0;
  written = fclose(file) == 0 && written;
  if (written && rename(tempPath, path) == 0) return 0;
  unlink(tempPath);
  return -1;
}

int writeHeaderOnly(const char* path, unsigned long start) {
  char header[32];
  int length = snprintf(header, sizeof header, "%lu\n", start);
  return replaceFile(path, header, static_cast<size_t>(length));
}

}  // namespace

pthread_mutex_t cacheFileLock = PTHREAD_MUTEX_INITIALIZER;

bool takeCacheText(CacheText* out) {
  if (timeoutCache == nullptr) return false;
  unsigned long now = static_cast<unsigned long>(time(nullptr));
  // Unsigned on purpose: a start later than now ends the period too.
  if (initialStartTime != 0 && now - initialStartTime > kCachePeriod - 1) {
    clearLocalTimeoutCache(&timeoutCache);
    initialStartTime = now;
    return formatCache(now, false, out);
  }
  return formatCache(initialStartTime, true, out);
}

int writeCacheText(const char* defaultPath, CacheText* text) {
  int savedErrno = errno;
  buildCachePath(pid, defaultPath, localCachePath, sizeof localCachePath);
  int rc = replaceFile(localCachePath, text->text, text->size);
  free(text->text);
  text->text = nullptr;
  errno = savedErrno;
  return rc;
}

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
  CacheText text;
  if (!takeCacheText(&text)) return -1;
  pthread_mutex_lock(&cacheFileLock);
  int rc = writeCacheText(defaultPath, &text);
  pthread_mutex_unlock(&cacheFileLock);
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
