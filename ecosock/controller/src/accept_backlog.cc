// A pending connection raises SIG_ACCEPT once. An accept that fails for want
// of descriptors spends that signal, so the backlog would wait for good; it
// is marked stalled instead, and the next close of an agent socket raises
// SIG_ACCEPT again.
#include "accept_backlog.h"

#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "controller_log.h"
#include "daemon_signals.h"

namespace ecosockd {

static std::atomic<bool> backlogStalled(false);

static bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

int acceptNext(int listenFd, const char* logName) {
  bool markedStalled = false;
  for (;;) {
    int fd = accept(listenFd, nullptr, nullptr);
    if (fd >= 0) return fd;
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) return -1;
    // Marked before one more try: a close between the failed accept and the
    // mark is then caught by the try, one after it by the flag.
    if (outOfDescriptors(error) && !markedStalled) {
      backlogStalled = true;
      markedStalled = true;
      continue;
    }
    GC_LOG_AS(logName, "Error in accepting requests: appId[%d], ecosock_fd[%d]", fd, listenFd);
    if (error == EINTR) continue;
    errno = error;
    return -1;
  }
}

void resumeStalledBacklog() {
  if (!backlogStalled.exchange(false)) return;
  // Every thread blocks SIG_ACCEPT and only the main thread waits for it, so
  // a process-directed one reaches that wait.
  // With the signal queue full the next close tries again.
  if (kill(getpid(), SIG_ACCEPT) != 0) backlogStalled = true;
}

}  // namespace ecosockd
