// Where an application's cache file lives.
#include <stdio.h>
#include <string.h>

#include "cache_file.h"
#include "proc_cmdline.h"

namespace {

constexpr size_t kCmdlineSize = 1024;

// The name becomes a directory under /data/data: it must stay one.
bool isPlainName(const char* name) {
  return name[0] != '\0' && strchr(name, '/') == nullptr && strstr(name, "..") == nullptr;
}

}  // namespace

void buildCachePath(int pid, const char* defaultPath, char* out, size_t size) {
  char name[kCmdlineSize];
  readProcessName(pid, name, sizeof name);
  char* colon = strchr(name, ':');
  if (colon != nullptr) *colon = '\0';
  int len = -1;
  if (isPlainName(name)) len = snprintf(out, size, "/data/data/%s/cache/localCache.txt", name);
  if (len < 0 || static_cast<size_t>(len) >= size) {
    snprintf(out, size, "%s", defaultPath != nullptr ? defaultPath : kDefaultCachePath);
  }
}
