// Temporary files of cache dumps that never finished: a process that died
// in the middle of a dump leaves "<cache file>.<pid>.tmp" behind.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "cache_file.h"

namespace {

const char kTempSuffix[] = ".tmp";

// The pid in "<base>.<pid>.tmp", or 0 when name is not such a file.
long tempFilePid(const char* name, const char* base, size_t baseLen) {
  if (strncmp(name, base, baseLen) != 0 || name[baseLen] != '.') return 0;
  const char* digits = name + baseLen + 1;
  if (*digits < '0' || *digits > '9') return 0;
  char* end = nullptr;
  errno = 0;
  long id = strtol(digits, &end, 10);
  if (errno != 0 || id <= 0 || id > INT_MAX || strcmp(end, kTempSuffix) != 0) return 0;
  return id;
}

// Only a pid that no process has: a live process (of any user) may be
// writing its file right now.
bool processGone(long id) {
  return id != getpid() && kill(static_cast<pid_t>(id), 0) == -1 && errno == ESRCH;
}

}  // namespace

void removeStaleTempFiles(const char* path) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr || slash[1] == '\0') return;
  char dirPath[kCachePathSize];
  size_t dirLen = static_cast<size_t>(slash - path);
  if (dirLen == 0) dirLen = 1;  // the root directory
  if (dirLen >= sizeof dirPath) return;
  memcpy(dirPath, path, dirLen);
  dirPath[dirLen] = '\0';
  const char* base = slash + 1;
  size_t baseLen = strlen(base);
  int savedErrno = errno;
  DIR* dir = opendir(dirPath);
  if (dir != nullptr) {
    int dirFd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
      long id = tempFilePid(entry->d_name, base, baseLen);
      if (id != 0 && processGone(id)) unlinkat(dirFd, entry->d_name, 0);
    }
    closedir(dir);
  }
  errno = savedErrno;
}
