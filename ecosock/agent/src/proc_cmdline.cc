// Reading a process's name from "/proc/%d/cmdline".
#include "proc_cmdline.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "real_libc.h"

int readProcessName(int pid, char* out, size_t size) {
  if (out == nullptr || size == 0) return -1;
  out[0] = '\0';
  int savedErrno = errno;
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  ssize_t count = -1;
  if (fd >= 0) {
    count = realRead(fd, out, size - 1);
    realClose(fd);
  }
  out[count > 0 ? count : 0] = '\0';
  errno = savedErrno;
  return static_cast<int>(count);
}
