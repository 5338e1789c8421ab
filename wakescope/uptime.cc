#include "uptime.h"

#include <stdlib.h>

#include "bounded_read.h"

const char kUptimePath[] = "/proc/uptime";

size_t readUptime(int fd, double* uptime) {
  char text[65];
  size_t n = readAndRewind(fd, text, sizeof(text));
  if (n > 0) *uptime = strtod(text, nullptr);
  return n;
}
