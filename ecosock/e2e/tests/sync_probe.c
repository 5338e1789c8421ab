/* Preloaded after the agent: tells on stderr which files are synced and
 * renamed, in the order the calls are made ("probe fsync PATH", "probe
 * rename FROM TO"), and makes the real calls; with VTX_SLOW_FSYNC_MS set,
 * each fsync takes that long first, as on a busy flash. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int fsync(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  char link[64];
  char path[1024];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  dprintf(2, "probe fsync %s\n", path);
  const char* slow = getenv("VTX_SLOW_FSYNC_MS");
  if (slow != NULL) {
    long ms = atol(slow);
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
  }
  return real != NULL ? real(fd) : -1;
}

int rename(const char* from, const char* to) {
  int (*real)(const char*, const char*) =
      (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  dprintf(2, "probe rename %s %s\n", from, to);
  return real != NULL ? real(from, to) : -1;
}
