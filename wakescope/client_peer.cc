#include "client_peer.h"

#include <private/android_filesystem_config.h>
#include <stdint.h>
#include <sys/socket.h>
#include <time.h>

#include "wakescope_log.h"

namespace {

constexpr int64_t kRefusalLogIntervalMs = 1000;

// Used by the accepting thread only.
int64_t last_refusal_log_ms = INT64_MIN;
unsigned refusals_unlogged = 0;

int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A flood of refused peers must not flood the log: one line a second,
// counting the refusals it left out.
void logRefusal(const ucred& peer) {
  const int64_t now = monotonicMs();
  if (last_refusal_log_ms != INT64_MIN && now - last_refusal_log_ms < kRefusalLogIntervalMs) {
    ++refusals_unlogged;
    return;
  }
  ALOGI("client uid=%d pid=%d refused (%u more unlogged)", static_cast<int>(peer.uid),
        static_cast<int>(peer.pid), refusals_unlogged);
  last_refusal_log_ms = now;
  refusals_unlogged = 0;
}

}  // namespace

bool clientAllowed(int fd) {
  ucred peer{};
  peer.uid = static_cast<uid_t>(-1);
  socklen_t len = sizeof(peer);
  const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && len == sizeof(peer);
  if (known && (peer.uid == AID_ROOT || peer.uid == AID_SYSTEM || peer.uid == AID_SHELL)) return true;
  logRefusal(peer);
  return false;
}
