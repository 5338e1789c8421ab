// Line reading of the sensor feed files.
#include "sensor_feed.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace android_sensor {

size_t ReadFeedLine(const char* path, off_t offset, char* line, size_t size) {
  if (size == 0) return 0;
  line[0] = '\0';
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char chunk[kFeedLineMax];
  ssize_t got = pread(fd, chunk, sizeof chunk, offset);
  close(fd);
  if (got <= 0) return 0;
  const char* end = static_cast<const char*>(memchr(chunk, '\n', static_cast<size_t>(got)));
  if (end == nullptr) {
    // A full chunk without a newline cannot be a reading: skip it.
    return got == static_cast<ssize_t>(sizeof chunk) ? sizeof chunk : 0;
  }
  size_t length = static_cast<size_t>(end - chunk);
  size_t copied = length < size - 1 ? length : size - 1;
  memcpy(line, chunk, copied);
  line[copied] = '\0';
  return length + 1;
}

bool ParseFeedValues(const char* line, float values[3]) {
  char rest = 0;
  return sscanf(line, "%f %f %f %c", &values[0], &values[1], &values[2], &rest) == 3;
}

}  // namespace android_sensor
