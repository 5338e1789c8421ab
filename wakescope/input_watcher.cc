#include "input_watcher.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "activity.h"
#include "options.h"
#include "wakescope_log.h"

namespace {

const char kInputDir[] = "/dev/input";
const char* const kWatchedNames[] = {"touchkey", "touchscreen", "gpio-keys",
                                     "gpio_keys", "qpnp_pon", "vtx_e-pen"};
constexpr int kPenSlot = 3;
constexpr unsigned kFingerToolKey = 0x145;  // BTN_TOOL_FINGER

bool isWatchedName(const char* name) {
  for (const char* watched : kWatchedNames) {
    if (strstr(name, watched) != nullptr) return true;
  }
  return false;
}

bool deviceNameMatches(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  char name[80] = {0};  // a name cut at 79 bytes still ends in the zeroed last byte
  const int len = ioctl(fd, EVIOCGNAME(sizeof(name) - 1), name);
  close(fd);
  return len > 0 && isWatchedName(name);
}

void takeDevice(InputWatch* watch, const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  watch->slots[watch->count].fd = fd;
  watch->slots[watch->count].events = POLLIN;
  watch->slots[watch->count].revents = 0;
  watch->count += 1;
  ALOGI("open input %s", path);
}

// A device that fails a read is gone: it is no longer polled, so a removed
// device cannot keep the wait spinning.
void dropSlot(InputWatch* watch, int slot) {
  close(watch->slots[slot].fd);
  watch->slots[slot].fd = -1;
}

void handleEvent(const struct input_event& ev, int slot) {
  if (ev.type == 0 && ev.code == 0) return;  // end of packet
  if (slot == kPenSlot && ev.type == EV_KEY && ev.code == kFingerToolKey) {
    if (debug_enabled) ALOGI("ignore input %d %d %d", ev.type, ev.code, ev.value);
    return;
  }
  onInputEvent(ev.type, ev.code);
}

}  // namespace

int scanInputDevices(InputWatch* watch) {
  watch->count = 0;
  for (struct pollfd& p : watch->slots) p = {-1, 0, 0};
  DIR* dir = opendir(kInputDir);
  if (dir == nullptr) return 0;
  while (struct dirent* entry = readdir(dir)) {
    if (watch->count >= kMaxInputSlots) break;
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    char path[256];
    int n = snprintf(path, sizeof(path), "%s/%s", kInputDir, entry->d_name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) continue;
    if (deviceNameMatches(path)) takeDevice(watch, path);
  }
  closedir(dir);
  return watch->count;
}

// The watcher lives while any device is still open, whichever slot failed.
bool inputWatchActive(const InputWatch* watch) {
  for (int slot = 0; slot < watch->count; ++slot) {
    if (watch->slots[slot].fd >= 0) return true;
  }
  return false;
}

void watchInputRound(InputWatch* watch) {
  if (poll(watch->slots, static_cast<nfds_t>(watch->count), -1) <= 0) return;
  int last_slot = -1;
  for (int slot = 0; slot < watch->count; ++slot) {
    if (watch->slots[slot].fd < 0 || watch->slots[slot].revents == 0) continue;
    struct input_event ev;
    ssize_t n = read(watch->slots[slot].fd, &ev, sizeof(ev));
    if (n == static_cast<ssize_t>(sizeof(ev))) {
      watch->event = ev;
      last_slot = slot;
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      dropSlot(watch, slot);
    }
  }
  // Only a whole event read in this round is looked at, never a stale one.
  if (last_slot >= 0) handleEvent(watch->event, last_slot);
}

void* inputThread(void*) {
  static InputWatch watch;
  scanInputDevices(&watch);
  while (inputWatchActive(&watch)) watchInputRound(&watch);
  return nullptr;
}
