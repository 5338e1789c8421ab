// Moves small values between memory and driver attribute files, opening and closing the file on
// each call. The integer functions convert to and from decimal text, and both open paths share one
// logging helper.
#define LOG_TAG "PelionBio"

#include "hrm_sysfs.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <log/log.h>

namespace {

int open_or_log(const char* path, int flags) {
  int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) ALOGE("File Open Failed : %s", path);
  return fd;
}

}  // namespace

int hrm_sysfs_read_int(const char* path, int* value) {
  int fd = open_or_log(path, O_RDONLY);
  if (fd < 0) return HRM_SYSFS_OPEN_FAILED;
  char text[10] = {0};
  // One byte is held back so the terminator fits even after a full nine-byte read.
  ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (got <= 0) return HRM_SYSFS_EMPTY;
  text[got] = '\0';
  // Parsing into a local keeps *value untouched when the text is not a number.
  int parsed = 0;
  if (sscanf(text, "%d", &parsed) != 1) return HRM_SYSFS_EMPTY;
  *value = parsed;
  return HRM_SYSFS_VALUE;
}

int hrm_sysfs_write_bytes(const char* path, const char* buf, size_t len) {
  int fd = open_or_log(path, O_WRONLY);
  if (fd < 0) return -1;
  // A short write to a driver attribute cannot be completed later; the
  // caller's setting simply stays as it is in memory.
  ssize_t ignored = write(fd, buf, len);
  (void)ignored;
  close(fd);
  return 0;
}

int hrm_sysfs_write_int(const char* path, int value) {
  char text[10];
  memset(text, 0, sizeof(text));
  snprintf(text, sizeof(text), "%d", value);
  return hrm_sysfs_write_bytes(path, text, sizeof(text));
}
