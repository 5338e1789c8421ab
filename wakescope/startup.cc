/*
 * Decides whether the daemon may run and loads its options. The marker file is looked for over
 * several seconds, then the build's age is worked out from the shell's clock and the build date
 * property. The enable file is searched for option words, or created when it cannot be opened.
 */
#include "startup.h"

#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "bounded_read.h"
#include "options.h"
#include "shell.h"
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

// The current time as the shell's date command tells it; -1 if unreadable.
int currentTimeFromShell(int* now) {
  // The doubled percent sign comes out of the formatting as one, so the shell runs date with +%s.
  runShellCommand("date +%%s > %s", kTempDatePath);
  int fd = open(kTempDatePath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGI("wakescopeTEMPDATE open fail %s", strerror(errno));
    return -1;
  }
  char text[129];
  readTerminated(fd, text, sizeof(text));
  *now = leadingInt(text);
  ALOGI("curdate %d:%s", *now, text);
  close(fd);
  runShellCommand("rm -f %s", kTempDatePath);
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
  if (currentTimeFromShell(&now) != 0) return -1;
  char value[PROPERTY_VALUE_MAX];
  if (property_get("ro.build.date.utc", value, "0") <= 0 || value[0] == '\0') {
    ALOGI("property read fail");
    return -1;
  }
  const int build = leadingInt(value);
  // The age wraps as 32-bit signed arithmetic would, without undefined overflow.
  const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(build));
  ALOGI(":%d: %d: %d", build, now, age);
  // An age of 1209600 passes and 1209601 fails; so do 0 and a build date ahead of the clock.
  if (age > kMaxBuildAge || age <= 0) return -1;
  // A property that is not set reads as "true", so a build that does not say is treated as a ship
  // build.
  property_get("ro.product_ship", value, "true");
  return strcmp(value, "false") == 0 ? 0 : -1;
}

void readEnableFile() {
  int fd = open(kEnableFilePath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A single newline selects nothing; the shell group may add option words.
    runShellCommand("echo > %s", kEnableFilePath);
    runShellCommand("chown system.shell %s", kEnableFilePath);
    runShellCommand("chmod 664 %s", kEnableFilePath);
    return;
  }
  char text[65];
  const size_t n = readTerminated(fd, text, sizeof(text));
  close(fd);
  // A single byte is what echo leaves in a newly created file, so there is nothing to search.
  if (n <= 1) return;
  ALOGI("read startfile len=%d %s", static_cast<int>(n), text);
  // Options are found as substrings, so order and separators do not matter: "led,debug" sets both.
  if (strstr(text, "debug") != nullptr) {
    ALOGI("debug enable");
    debug_enabled = true;
  }
  if (strstr(text, "led") != nullptr) {
    ALOGI("led enable");
    led_enabled = true;
  }
}

void removeEnableFile() { runShellCommand("rm -r %s", kEnableFilePath); }
