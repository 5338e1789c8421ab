#include "bounded_read.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

size_t readTerminated(int fd, char* buf, size_t cap) {
  if (cap == 0) return 0;
  buf[0] = '\0';
  if (fd < 0) return 0;
  ssize_t n = read(fd, buf, cap - 1);
  if (n <= 0) return 0;
  buf[n] = '\0';
  return static_cast<size_t>(n);
}

size_t readAndRewind(int fd, char* buf, size_t cap) {
  size_t n = readTerminated(fd, buf, cap);
  if (fd >= 0) lseek(fd, 0, SEEK_SET);
  return n;
}

int leadingInt(const char* text) {
  long long v = strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int keepOpen(int* fd, const char* path) {
  if (*fd < 0) *fd = open(path, O_RDONLY | O_CLOEXEC);
  return *fd;
}
