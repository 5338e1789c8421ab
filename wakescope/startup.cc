#include "startup.h"

#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <private/android_filesystem_config.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "bounded_read.h"
#include "log_dir_files.h"
#include "options.h"
#include "wakescope_log.h"

const char kEnableFilePath[] = "/data/log/wakescopeEnable";

namespace {

const char kMarkerPath[] = "/sdcard/wakescope";
const char kTempDatePath[] = "/data/log/wakescopeTEMPDATE";
constexpr int kEnableAttempts = 6;
constexpr int32_t kMaxBuildAge = 1209600;  // 14 days

bool markerPresent() {
  int fd = open(kMarkerPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Writes the current time in seconds as `date +%s` prints it into the
// temporary date file and reads it back from there; -1 if that fails.
int currentTimeFromDateFile(int* now) {
  const int fd = createFresh(kTempDatePath, O_RDWR, 0666);
  if (fd < 0) {
    ALOGI("wakescopeTEMPDATE open fail %s", strerror(errno));
    return -1;
  }
  char text[129];
  const int len = snprintf(text, sizeof(text), "%lld\n", static_cast<long long>(time(nullptr)));
  ssize_t ignored = write(fd, text, static_cast<size_t>(len));
  (void)ignored;
  lseek(fd, 0, SEEK_SET);
  readTerminated(fd, text, sizeof(text));
  *now = leadingInt(text);
  ALOGI("curdate %d:%s", *now, text);
  close(fd);
  unlink(kTempDatePath);
  return 0;
}

}  // namespace

int checkEnable() {
  for (int attempt = 1; attempt <= kEnableAttempts; ++attempt) {
    // Sleeping before each look means that a marker already present still costs one second, and a
    // missing one costs six.
    sleep(1);
    if (markerPresent()) return 0;
    ALOGI("checkEnable %d", attempt);
  }
  return -1;
}

int checkBuildDate() {
  int now = 0;
  if (currentTimeFromDateFile(&now) != 0) return -1;
  char value[PROPERTY_VALUE_MAX];
  if (property_get("ro.build.date.utc", value, "0") <= 0 || value[0] == '\0') {
    ALOGI("property read fail");
    return -1;
  }
  const int build = leadingInt(value);
  // The age wraps as 32-bit signed arithmetic would, without undefined overflow.
  const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(build));
  ALOGI(":%d: %d: %d", build, now, age);
  if (age > kMaxBuildAge || age <= 0) return -1;
  property_get("ro.product_ship", value, "true");
  return strcmp(value, "false") == 0 ? 0 : -1;
}

void readEnableFile() {
  int fd = openForReading(kEnableFilePath);
  if (fd < 0) {
    // A single newline selects nothing; the shell group may add option words.
    fd = createFresh(kEnableFilePath, O_WRONLY, 0666);
    if (fd < 0) return;
    ssize_t ignored = write(fd, "\n", 1);
    (void)ignored;
    setOwnerAndMode(fd, AID_SYSTEM, AID_SHELL, 0664);
    close(fd);
    return;
  }
  char text[65];
  const size_t n = readTerminated(fd, text, sizeof(text));
  close(fd);
  if (n <= 1) return;
  ALOGI("read startfile len=%d %s", static_cast<int>(n), text);
  if (strstr(text, "debug") != nullptr) {
    ALOGI("debug enable");
    debug_enabled = true;
  }
  if (strstr(text, "led") != nullptr) {
    ALOGI("led enable");
    led_enabled = true;
  }
}

void removeEnableFile() { removeTree(kEnableFilePath); }
