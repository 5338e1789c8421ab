// The TCP state monitor thread: notices servers that close their side first.
#include "state_monitor.h"

#include <errno.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include "agent_state.h"
#include "agent_threads.h"
#include "session_tracking.h"
#include "tcp_state.h"

namespace {

constexpr int kPollTimeoutMs = 5000;
constexpr long kPollFailurePauseNs = 500 * 1000 * 1000;

// POLLNVAL: the application closed the descriptor while the session stayed
// listed (tracking is off); POLLERR: the connection failed. Like every other
// event these are reported again at once by the next poll, so the session
// goes in any case.
constexpr short kGoneEvents = POLLNVAL | POLLERR;
constexpr short kClosingEvents = POLLRDHUP | POLLHUP;

void removeSession(int fd) {
  pthread_mutex_lock(&schedLock);
  deleteTCPSessionList(&tcpConnList, fd);
  pthread_mutex_unlock(&schedLock);
}

}  // namespace

int handleStateEvents(const struct pollfd* fds, int count) {
  int removed = 0;
  for (int i = 0; i < count; ++i) {
    short events = fds[i].revents;
    if (events == 0) continue;
    if ((events & kGoneEvents) == 0 && (events & kClosingEvents) != 0 &&
        serverClosedFirst(fds[i].fd)) {
      updateServerTimeout(&tcpConnList, fds[i].fd);
      shutdown(fds[i].fd, SHUT_WR);
    }
    removeSession(fds[i].fd);
    ++removed;
  }
  return removed;
}

void* tcpStateMonitor(void*) {
  if (!claimThread(&tsmThreadID)) return nullptr;
  __atomic_store_n(&initTSM, 1, __ATOMIC_RELEASE);
  static struct pollfd fds[kStateMonitorPollSize];
  for (;;) {
    // The list is walked from its head as it is under schedLock.
    int count = fetchSocketsForStateMonitor(nullptr, fds);
    int ready = poll(fds, static_cast<nfds_t>(count), kPollTimeoutMs);
    if (ready < 0 && errno != EINTR) {
      // A poll that cannot run must not turn into a busy loop; one that was
      // interrupted (the process stopped and continued) simply goes again.
      struct timespec pause = {0, kPollFailurePauseNs};
      nanosleep(&pause, nullptr);
    }
    if (ready <= 0) continue;
    handleStateEvents(fds, count);
  }
  return nullptr;
}
