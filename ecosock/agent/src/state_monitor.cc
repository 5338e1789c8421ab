// The TCP state monitor thread: notices servers that close their side first.
#include "state_monitor.h"

#include <errno.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include "agent_state.h"
#include "agent_threads.h"
#include "cache_dump_request.h"
#include "session_index.h"
#include "session_tracking.h"
#include "state_monitor_wake.h"
#include "tcp_state.h"

namespace {

constexpr int kPollTimeoutMs = 5000;
// Dumps asked for within this long of the first make one.
constexpr long long kDumpGatherMs = 100;
constexpr long kPollFailurePauseNs = 500 * 1000 * 1000;

// POLLNVAL: the application closed the descriptor while the session stayed
// listed (tracking is off); POLLERR: the connection failed. Like every other
// event these are reported again at once by the next poll, so the session
// goes in any case.
constexpr short kGoneEvents = POLLNVAL | POLLERR;
constexpr short kClosingEvents = POLLRDHUP | POLLHUP;

bool closedSince(int fd, unsigned epoch) { return closeEpoch(fd) != epoch; }

// Under schedLock: a close begun since the poll set was taken may have let a
// new session take the descriptor, and that one is not this one to remove.
bool removeSession(int fd, unsigned epoch) {
  pthread_mutex_lock(&schedLock);
  bool same = !closedSince(fd, epoch);
  if (same) deleteTCPSessionList(&tcpConnList, fd);
  pthread_mutex_unlock(&schedLock);
  return same;
}

// The session of fd is still listed with its port and fd is not being
// closed; caller holds schedLock.
bool stillWatched(int fd) {
  if (isClosing(fd)) return false;
  TCPSession* s = sessionOf(&tcpConnList, fd);
  return s != nullptr && s->port != 0;
}

}  // namespace

int watchedSockets(struct pollfd* fds, unsigned* epochs) {
  // The list is walked from its head as it is under schedLock.
  int count = fetchSocketsForStateMonitor(nullptr, fds);
  // Checked again under the lock: the application may have closed a
  // descriptor since, and a new socket, not yet connected, taken its number;
  // such a socket polls as hung up. A session seen here, not being closed,
  // is the one polled until its descriptor's epoch moves.
  pthread_mutex_lock(&schedLock);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    unsigned epoch = closeEpoch(fds[i].fd);
    if (!stillWatched(fds[i].fd)) continue;
    epochs[kept] = epoch;
    fds[kept++] = fds[i];
  }
  pthread_mutex_unlock(&schedLock);
  return kept;
}

int handleStateEvents(const struct pollfd* fds, const unsigned* epochs, int count) {
  int removed = 0;
  for (int i = 0; i < count; ++i) {
    short events = fds[i].revents;
    if (events == 0 || closedSince(fds[i].fd, epochs[i])) continue;
    if ((events & kGoneEvents) == 0 && (events & kClosingEvents) != 0 &&
        serverClosedFirst(fds[i].fd)) {
      updateServerTimeout(&tcpConnList, fds[i].fd);
      shutdown(fds[i].fd, SHUT_WR);
    }
    if (removeSession(fds[i].fd, epochs[i])) ++removed;
  }
  return removed;
}

namespace {

// The poll's limit: 5 s, or less while a requested dump waits for the
// requests that come with it.
int pollTimeoutMs(long long* dumpDueMs) {
  if (*dumpDueMs < 0 && cacheDumpRequested()) *dumpDueMs = guardClockMs() + kDumpGatherMs;
  if (*dumpDueMs < 0) return kPollTimeoutMs;
  long long left = *dumpDueMs - guardClockMs();
  return left < 0 ? 0 : static_cast<int>(left < kPollTimeoutMs ? left : kPollTimeoutMs);
}

}  // namespace

void* tcpStateMonitor(void*) {
  if (!claimThread(&tsmThreadID)) return nullptr;
  // Without its wake-up the monitor still watches, every 5 s; closes then
  // wait for its poll, and the cache file is written where it is learnt.
  bool wakeable = openMonitorWake();
  __atomic_store_n(&initTSM, 1, __ATOMIC_RELEASE);
  // The sessions, then the wake-up.
  static struct pollfd fds[kStateMonitorPollSize + 1];
  static unsigned epochs[kStateMonitorPollSize];
  long long dumpDueMs = -1;
  for (;;) {
    int count = watchedSockets(fds, epochs);
    fds[count] = {wakeable ? monitorWakeFd() : -1, POLLIN, 0};
    int ready = poll(fds, static_cast<nfds_t>(count + 1), pollTimeoutMs(&dumpDueMs));
    if (ready < 0 && errno != EINTR) {
      // A poll that cannot run must not turn into a busy loop; one that was
      // interrupted (the process stopped and continued) simply goes again.
      struct timespec pause = {0, kPollFailurePauseNs};
      nanosleep(&pause, nullptr);
    }
    if (ready > 0) {
      if (fds[count].revents != 0) drainMonitorWake();
      handleStateEvents(fds, epochs, count);
    }
    if (dumpDueMs >= 0 && guardClockMs() >= dumpDueMs) {
      runRequestedDump();
      dumpDueMs = -1;
    }
  }
  return nullptr;
}
