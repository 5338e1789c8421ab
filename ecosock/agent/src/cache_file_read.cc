// Reading the cache file into the timeout cache.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "cache_file.h"
#include "timeout_cache.h"

namespace {

// One line into buf, terminated and without its newline. A line longer than
// the buffer is consumed whole and reported as too long, so no piece of it is
// taken for an entry. false at the end of the file.
bool readLine(FILE* file, char* buf, size_t size, bool* tooLong) {
  size_t len = 0;
  bool any = false;
  *tooLong = false;
  int c;
  while ((c = getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (len + 1 < size) {
      buf[len++] = static_cast<char>(c);
    } else {
      *tooLong = true;
    }
  }
  buf[len] = '\0';
  return any;
}

// true when the period the first line starts is over.
bool periodIsOver(const char* firstLine, unsigned long now) {
  unsigned long start = 0;
  if (sscanf(firstLine, "%lu", &start) != 1 || start == 0) return false;
  // Unsigned on purpose: a start later than now counts as over too.
  if (now - start > kCachePeriod) return true;
  initialStartTime = start;
  return false;
}

// false when the entry's texts could not be kept (stop reading then).
bool loadEntry(const char* line) {
  char host[kCacheLineSize];
  char key[kCacheLineSize];
  char timeout[kCacheLineSize];
  if (line[0] == '#') return true;
  if (sscanf(line, "%1023[^|]|%1023[^|]|%1023s", host, key, timeout) != 3) return true;
  char* hostCopy = strdup(host);
  char* keyCopy = strdup(key);
  int seconds = atoi(timeout);
  int rc = -2;
  if (hostCopy != nullptr && keyCopy != nullptr) {
    rc = insertToLocalTimeoutCache(&timeoutCache, hostCopy, keyCopy, seconds > 0 ? seconds : 0);
  }
  if (rc != 0) {
    free(hostCopy);
    free(keyCopy);
  }
  return rc != -2;
}

}  // namespace

int readCacheFile(FILE* file) {
  unsigned long now = static_cast<unsigned long>(time(nullptr));
  if (initialStartTime == 0) initialStartTime = now;
  char line[kCacheLineSize];
  bool tooLong = false;
  if (!readLine(file, line, sizeof line, &tooLong)) {
    fprintf(file, "%lu\n", now);
    return 0;
  }
  if (!tooLong && periodIsOver(line, now)) return -1;
  while (readLine(file, line, sizeof line, &tooLong)) {
    if (!tooLong && !loadEntry(line)) break;
  }
  return 0;
}
