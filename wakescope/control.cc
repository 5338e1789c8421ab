#include "control.h"

#include <cutils/sockets.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "activity.h"
#include "client_peer.h"
#include "event_log.h"
#include "options.h"
#include "wakescope_log.h"

namespace {

ControlMessage message_area;  // used by the accepting thread only

// A client that sends part of a message and then waits must not hold the
// socket: the system's screen events queue behind it.
constexpr int kMessageWaitMs = 1000;

int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads until the whole message is there, the peer stops sending or the
// connection's time is up. -1 on a read error, else the bytes received.
ssize_t readMessage(int fd, ControlMessage* message) {
  char* const area = reinterpret_cast<char*>(message);
  const int64_t deadline = monotonicMs() + kMessageWaitMs;
  size_t got = 0;
  while (got < sizeof(*message)) {
    const int64_t left = deadline - monotonicMs();
    if (left <= 0) break;
    const timeval wait{.tv_sec = static_cast<time_t>(left / 1000),
                       .tv_usec = static_cast<suseconds_t>(left % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    ssize_t n = read(fd, area + got, sizeof(*message) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // time is up
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

int createControlSocket() {
  return socket_local_server(WAKESCOPE_SOCKET_NAME, ANDROID_SOCKET_NAMESPACE_ABSTRACT, SOCK_STREAM);
}

void dispatchAction(const ControlMessage& message) {
  const char* text = message.text;
  switch (message.action) {
    case 1:
    case 8:
    case 9:
    case 10:
      writeRecord(message.action, text);
      break;
    case WAKESCOPE_EVENT_SCREEN_OFF:
      onScreenOff(text);
      break;
    case WAKESCOPE_EVENT_SCREEN_ON:
      onScreenOn(text);
      break;
    case 6:
      if (strlen(text) > 1) writeRecord(6, text);
      break;
    case WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE:
      setScreenTimeout(text);
      break;
    default:
      break;  // 4, 5 and unknown actions are ignored
  }
}

void handleClient(int fd) {
  // A fresh area per connection: a short message never replays an earlier one.
  memset(&message_area, 0, sizeof(message_area));
  const ssize_t got = readMessage(fd, &message_area);
  if (got < 0) {
    ALOGI("read failure? %s ", strerror(errno));
    return;
  }
  if (got != static_cast<ssize_t>(sizeof(message_area))) return;  // short messages are ignored
  message_area.text[sizeof(message_area.text) - 1] = '\0';
  if (debug_enabled) ALOGI("recevd action=%d %s", message_area.action, message_area.text);
  dispatchAction(message_area);
}

void acceptLoop(int listen_fd) {
  fcntl(listen_fd, F_SETFD, FD_CLOEXEC);
  for (;;) {
    int fd = accept(listen_fd, nullptr, nullptr);
    if (fd < 0) {
      ALOGI("!@accept fail");
      continue;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Refused peers are closed before a byte of theirs is read.
    if (clientAllowed(fd)) handleClient(fd);
    close(fd);
  }
}
