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

namespace {

// Leaves out the sockets the application is closing; the rest keep their
// order, with their close epochs in epochs. Returns the entries left.
int withoutClosing(struct pollfd* fds, unsigned* epochs, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (isClosing(fds[i].fd)) continue;
    epochs[kept] = closeEpoch(fds[i].fd);
    fds[kept++] = fds[i];
  }
  return kept;
}

// A socket closed while it was polled (the poll that a close wakes) reports
// POLLNVAL, or the events of a socket that took its number: the close takes
// care of its session, and the new socket's is not this one's to remove.
void dropClosedDuringPoll(struct pollfd* fds, const unsigned* epochs, int count) {
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents != 0 && closeEpoch(fds[i].fd) != epochs[i]) fds[i].revents = 0;
  }
}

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
    // The list is walked from its head as it is under schedLock.
    int count = withoutClosing(fds, epochs, fetchSocketsForStateMonitor(nullptr, fds));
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
      dropClosedDuringPoll(fds, epochs, count);
      handleStateEvents(fds, count);
    }
    if (dumpDueMs >= 0 && guardClockMs() >= dumpDueMs) {
      runRequestedDump();
      dumpDueMs = -1;
    }
  }
  return nullptr;
}
