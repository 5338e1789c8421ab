#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "agent_threads.h"
#include "controller_answers.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "guard_timers.h"
#include "libc_table.h"
#include "log_capture.h"
#include "queue_wait.h"
#include "session_index.h"
#include "session_tracking.h"
#include "files.h"
#include "state_monitor.h"

namespace {

using Items = std::vector<std::pair<int, int>>;

using ecosock_test::Eventually;

int Load(const int* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }

// As the agent starts its threads: with every signal blocked.
bool StartTimerHandler() {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  int rc = startTimerHandler();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return rc == 0 && Eventually([] { return Load(&initTH) == 1; });
}

int appHandlerCalls = 0;
void AppHandler(int) { ++appHandlerCalls; }

TEST(EcosockTimerList, NodesAreFoundAndRemovedNewestFirst) {
  ecosock_timerList_create_timerInfo(3, 10);
  ecosock_timerList_create_timerInfo(4, 11);
  ecosock_timerList_create_timerInfo(3, 12);
  ASSERT_NE(nullptr, ecosockTimerInfoList);
  EXPECT_EQ(3, ecosockTimerInfoList->count);
  EXPECT_EQ(12, ecosock_timerList_fetch_timerInfo_byConnId(3));
  EXPECT_EQ(0, ecosockTimerInfoList->first->reserved);
  ecosock_timerList_remove_timerInfo_byConnId(3);
  EXPECT_EQ(10, ecosock_timerList_fetch_timerInfo_byConnId(3));
  EXPECT_EQ(11, ecosock_timerList_fetch_timerInfo_byConnId(4));
  ecosock_timerList_remove_timerInfo_byConnId(5);
  EXPECT_EQ(2, ecosockTimerInfoList->count);
  EXPECT_EQ(nullptr, ecosock_gettimerList());
  ecosock_timerList_remove_timerInfo_byConnId(3);
  ecosock_timerList_remove_timerInfo_byConnId(4);
  EXPECT_EQ(-1, ecosock_timerList_fetch_timerInfo_byConnId(4));
  EXPECT_EQ(0, ecosockTimerInfoList->count);
  EXPECT_EQ(-1, __startTimer(0));
  EXPECT_EQ(-1, __stopTimer(0));
  EXPECT_EQ(-1, __stopTimer(3));
  EXPECT_EQ(-1, __startTimer(3));  // no session, so no guard timeout
}

// The timer handler arms a session's guard timer; its expiry reaches the
// scheduler queue, and the application's own handler of the signal is
// neither replaced nor called.
TEST(EcosockGuardTimers, ExpiryReachesTheSchedulerWithoutASignalHandler) {
  ecosock_test::ReadyQueues();
  struct sigaction app = {};
  app.sa_handler = AppHandler;
  sigemptyset(&app.sa_mask);
  ASSERT_EQ(0, sigaction(SIG_GUARD_TIMER, &app, nullptr));
  TCPSession* s = ecosock_test::AddSession(5, "10.0.0.5", 443);
  s->guardTimeout = 1;
  TCPSession* quiet = ecosock_test::AddSession(6, "10.0.0.6", 443);
  quiet->guardTimeout = 1;
  ASSERT_TRUE(StartTimerHandler());
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  notifyTimerHandler(5, EVT_START_TIMER);
  notifyTimerHandler(6, EVT_START_TIMER);
  // Removed, as close does, and its timer deleted before it fires.
  pthread_mutex_lock(&schedLock);
  deleteTCPSessionList(&tcpConnList, 6);
  pthread_mutex_unlock(&schedLock);
  pthread_mutex_lock(&__schedNotifySection);
  EXPECT_EQ((Items{{6, EVT_DEREGISTER}}), ecosock_test::DrainQueue(&schQdata));
  pthread_mutex_unlock(&__schedNotifySection);
  notifyTimerHandler(6, EVT_STOP_TIMER);
  ASSERT_TRUE(Eventually([] { return getQueueSize(&schQdata) >= 1; }));
  struct timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  double waited = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  EXPECT_GE(waited, 0.9);
  usleep(1200 * 1000);
  pthread_mutex_lock(&__schedNotifySection);
  Items items = ecosock_test::DrainQueue(&schQdata);
  pthread_mutex_unlock(&__schedNotifySection);
  EXPECT_EQ((Items{{5, EVT_TIMER_EXPIRED}}), items);
  struct sigaction now = {};
  ASSERT_EQ(0, sigaction(SIG_GUARD_TIMER, nullptr, &now));
  EXPECT_EQ(reinterpret_cast<void*>(AppHandler), reinterpret_cast<void*>(now.sa_handler));
  EXPECT_EQ(0, appHandlerCalls);
}

// Traffic during the countdown moves the expiry: it comes a whole guard
// timeout after the last transfer, from one notification.
TEST(EcosockGuardTimers, TrafficRestartsTheCountdown) {
  ecosock_test::ReadyQueues();
  TCPSession* s = ecosock_test::AddSession(5, "10.0.0.5", 0);
  s->guardTimeout = 1;
  ASSERT_TRUE(StartTimerHandler());
  auto restart = [] {
    pthread_mutex_lock(&schedLock);
    noteGuardRestart(5, guardClockMs());
    bool first = markTimerRestartPending(5);
    pthread_mutex_unlock(&schedLock);
    if (first) notifyTimerHandler(5, EVT_START_TIMER);
    return first;
  };
  long long start = guardClockMs();
  EXPECT_TRUE(restart());
  usleep(600 * 1000);
  EXPECT_FALSE(restart());  // the armed timer covers it
  ASSERT_TRUE(Eventually([] { return getQueueSize(&schQdata) >= 1; }));
  long long waited = guardClockMs() - start;
  EXPECT_GE(waited, 1550);
  EXPECT_LE(waited, 2500);
  pthread_mutex_lock(&__schedNotifySection);
  EXPECT_EQ((Items{{5, EVT_TIMER_EXPIRED}}), ecosock_test::DrainQueue(&schQdata));
  pthread_mutex_unlock(&__schedNotifySection);
  EXPECT_TRUE(restart());  // after the expiry a new countdown needs a notification
}

// A traffic restart of fd's countdown, as updateTimestamp makes it; true when
// it had to reach the timer handler.
bool RestartCountdown(int fd) {
  pthread_mutex_lock(&schedLock);
  noteGuardRestart(fd, guardClockMs());
  bool first = markTimerRestartPending(fd);
  pthread_mutex_unlock(&schedLock);
  if (first) notifyTimerHandler(fd, EVT_START_TIMER);
  return first;
}

// Removes fd's session as close does; its deregistration is taken from the
// scheduler queue.
Items RemoveSession(int fd) {
  pthread_mutex_lock(&schedLock);
  deleteTCPSessionList(&tcpConnList, fd);
  pthread_mutex_unlock(&schedLock);
  pthread_mutex_lock(&__schedNotifySection);
  Items items = ecosock_test::DrainQueue(&schQdata);
  pthread_mutex_unlock(&__schedNotifySection);
  return items;
}

// A descriptor closed and taken again at once: the old session's stop comes
// after the new session's countdown started, and the new session's expiry
// still comes.
TEST(EcosockGuardTimers, ALateStopLeavesTheTimerToTheDescriptorsNewSession) {
  ecosock_test::ReadyQueues();
  ecosock_test::AddSession(7, "10.0.0.7", 443, 1);
  ASSERT_TRUE(StartTimerHandler());
  EXPECT_TRUE(RestartCountdown(7));
  EXPECT_EQ((Items{{7, EVT_DEREGISTER}}), RemoveSession(7));
  ecosock_test::AddSession(7, "10.0.0.7", 443, 1);
  EXPECT_TRUE(RestartCountdown(7));       // its own countdown reaches the handler
  notifyTimerHandler(7, EVT_STOP_TIMER);  // the old session's, late
  ASSERT_TRUE(Eventually([] { return getQueueSize(&schQdata) >= 1; }));
  pthread_mutex_lock(&__schedNotifySection);
  EXPECT_EQ((Items{{7, EVT_TIMER_EXPIRED}}), ecosock_test::DrainQueue(&schQdata));
  pthread_mutex_unlock(&__schedNotifySection);
  ecosock_test::ClearAgentState();
}

// The timer of a removed session fires after a new session took the
// descriptor but before that one has a countdown: nothing is reported, and
// the new session is not marked.
TEST(EcosockGuardTimers, AnExpiryOfNoGuardedSessionReportsNothing) {
  ecosock_test::ReadyQueues();
  ecosock_test::AddSession(8, "10.0.0.8", 443, 1);
  ASSERT_TRUE(StartTimerHandler());
  EXPECT_TRUE(RestartCountdown(8));
  usleep(300 * 1000);  // armed
  EXPECT_EQ((Items{{8, EVT_DEREGISTER}}), RemoveSession(8));
  TCPSession* next = ecosock_test::AddSession(8, "10.0.0.8", 443);
  usleep(1500 * 1000);
  EXPECT_EQ(0, getQueueSize(&schQdata));
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(0, next->batchMark);
  pthread_mutex_unlock(&schedLock);
  ecosock_test::ClearAgentState();
}

// The guard countdown of fd's session ran out a whole guard timeout ago: the
// timer handler finds it over.
bool ExpireCountdown(int fd) {
  pthread_mutex_lock(&schedLock);
  noteGuardRestart(fd, guardClockMs() - 2000);
  pthread_mutex_unlock(&schedLock);
  return guardTimerFired(fd);
}

// The old session's expiry reaches the scheduler only after the application
// closed the descriptor and a new session took it: the new session is not
// marked for it, and its own expiry still marks it.
TEST(EcosockGuardTimers, AnExpiryOfTheDescriptorsOldSessionLeavesTheNewOneUnmarked) {
  ecosock_test::ReadyQueues();
  ecosock_test::AddSession(9, "10.0.0.9", 443, 1);
  ASSERT_TRUE(ExpireCountdown(9));
  EXPECT_EQ((Items{{9, EVT_DEREGISTER}}), RemoveSession(9));
  TCPSession* next = ecosock_test::AddSession(9, "10.0.0.9", 443, 1);
  EXPECT_EQ(0, updateBatchClose(nullptr, 9));
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(0, next->batchMark);
  pthread_mutex_unlock(&schedLock);
  ASSERT_TRUE(ExpireCountdown(9));
  EXPECT_EQ(1, updateBatchClose(nullptr, 9));
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(1, next->batchMark);
  pthread_mutex_unlock(&schedLock);
  ecosock_test::ClearAgentState();
}

// What a wait returns, call by call: 0, or -1 with the errno given.
struct ScriptedWait {
  std::vector<int> errnos;
  size_t calls = 0;
};

int RunScriptedWait(void* context) {
  ScriptedWait* w = static_cast<ScriptedWait*>(context);
  int e = w->calls < w->errnos.size() ? w->errnos[w->calls] : 0;
  ++w->calls;
  if (e == 0) return 0;
  errno = e;
  return -1;
}

// A stop and continue of the process, or a debugger's attach, interrupts the
// consumers' waits: an interruption is waited again, neither counted nor
// logged. Real failures keep their retry rule.
TEST(EcosockQueueWait, InterruptionsAreWaitedAgainAndFailuresCounted) {
  vtx_test::LogCapture cap;
  ScriptedWait interrupted{std::vector<int>(10, EINTR)};
  EXPECT_TRUE(waitWithRetry(RunScriptedWait, &interrupted));
  EXPECT_EQ(11u, interrupted.calls);
  EXPECT_EQ(std::vector<std::string>{}, cap.Texts("ecosock"));
  ScriptedWait failing{{EINVAL, EINTR, EINVAL, EINTR, EINVAL, EINVAL, 0}};
  EXPECT_FALSE(waitWithRetry(RunScriptedWait, &failing));
  EXPECT_EQ(6u, failing.calls);
  const std::string text = "Retry Failed sem_wait Returned Error -1, retry_count = ";
  EXPECT_EQ((std::vector<std::string>{text + "1", text + "2", text + "3", text + "3"}),
            cap.Texts("ecosock"));
  ScriptedWait recovering{{EINVAL, EINVAL, EINVAL, 0}};
  EXPECT_TRUE(waitWithRetry(RunScriptedWait, &recovering));
}

class EcosockStateMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    ecosock_test::ReadyQueues();
    pid = getpid();
    ASSERT_EQ(0, initializeTCPSessionAgent());
  }
  void TearDown() override { ecosock_test::ClearAgentState(); }

  // A TCP connection on loopback; the server side is returned in *server.
  int Connect(int* server) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &addr.sin_addr);
    EXPECT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    EXPECT_EQ(0, listen(listener, 4));
    int client = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(0, connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    *server = accept(listener, nullptr, nullptr);
    close(listener);
    return client;
  }
};

TEST_F(EcosockStateMonitor, AServerCloseIsLearntAndAnsweredOtherEventsOnlyRemove) {
  int server = -1;
  int client = Connect(&server);
  int otherServer = -1;
  int other = Connect(&otherServer);
  int closed = dup(other);
  close(closed);
  TCPSession* s = ecosock_test::AddSession(client, "10.0.0.5", 443);
  // The idle time is counted in whole seconds of the wall clock, which may
  // pass a second boundary while the monitor works.
  struct timeval before;
  gettimeofday(&before, nullptr);
  s->lastRecvTime.tv_sec = before.tv_sec - 4;
  ecosock_test::AddSession(other, "10.0.0.6", 443);
  ecosock_test::AddSession(closed, "10.0.0.7", 443);
  ecosock_test::AddSession(99, nullptr, 0);  // never connected: not polled
  shutdown(server, SHUT_WR);                 // the server closes first
  shutdown(other, SHUT_RD);                  // RDHUP in another state
  struct pollfd fds[kStateMonitorPollSize];
  unsigned epochs[kStateMonitorPollSize];
  int count = watchedSockets(fds, epochs);
  ASSERT_EQ(3, count);
  ASSERT_EQ(3, poll(fds, count, 1000));
  EXPECT_EQ(3, handleStateEvents(fds, epochs, count));
  struct timeval after;
  gettimeofday(&after, nullptr);
  ASSERT_NE(nullptr, tcpConnList);
  EXPECT_EQ(99, tcpConnList->sockfd);
  EXPECT_EQ(nullptr, tcpConnList->next);
  Items items = ecosock_test::DrainQueue(&schQdata);
  // Newest first in the poll set: the closed descriptor, the other, then the
  // server close with its update before its removal.
  EXPECT_EQ((Items{{closed, 44}, {other, 44}, {client, 43}, {client, 44}}), items);
  const int learnt = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.5_443")->timeout;
  EXPECT_GE(learnt, 4);
  EXPECT_LE(learnt, 4 + after.tv_sec - before.tv_sec);
  char c;
  EXPECT_EQ(0, read(server, &c, 1));  // the application's side was shut too
  close(client);
  close(server);
  close(other);
  close(otherServer);
}

// The application closes a watched descriptor and a new socket, not yet
// connected, takes its number at once: that socket polls as hung up, but its
// session is not the one watched, and stays.
TEST_F(EcosockStateMonitor, EventsAfterTheDescriptorWasTakenAgainLeaveTheNewSession) {
  int server = -1;
  int client = Connect(&server);
  ecosock_test::AddSession(client, "10.0.0.5", 443);
  struct pollfd fds[kStateMonitorPollSize];
  unsigned epochs[kStateMonitorPollSize];
  int count = watchedSockets(fds, epochs);
  ASSERT_EQ(1, count);
  // As the interposed close and socket do it.
  markClosing(client);
  close(client);
  RemoveSession(client);
  clearClosing(client);
  int fresh = socket(AF_INET, SOCK_STREAM, 0);
  int again = dup2(fresh, client);  // the number the application gets back
  close(fresh);
  ASSERT_EQ(client, again);
  TCPSession* next = ecosock_test::AddSession(again, "10.0.0.5", 0);
  ASSERT_EQ(1, poll(fds, count, 1000));
  EXPECT_NE(0, fds[0].revents & POLLHUP);
  EXPECT_EQ(0, handleStateEvents(fds, epochs, count));
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(next, tcpConnList);
  pthread_mutex_unlock(&schedLock);
  EXPECT_EQ(0, getQueueSize(&schQdata));
  close(again);
  close(server);
}

// A batch close ends a watched session while its descriptor stays open; the
// application's close then finds no session, and the number it frees goes
// to its next socket at once. What the poll reports for that number is not
// of the new socket's session, which stays.
TEST_F(EcosockStateMonitor, EventsAfterABatchCloseAndAReuseLeaveTheNewSession) {
  int server = -1;
  int client = Connect(&server);
  TCPSession* old = ecosock_test::AddSession(client, "10.0.0.5", 443);
  pthread_mutex_lock(&schedLock);
  old->batchMark = 1;
  pthread_mutex_unlock(&schedLock);
  struct pollfd fds[kStateMonitorPollSize];
  unsigned epochs[kStateMonitorPollSize];
  int count = watchedSockets(fds, epochs);
  ASSERT_EQ(1, count);
  ASSERT_EQ(0, executeBatchClose(&tcpConnList, -1));
  EXPECT_EQ((Items{{client, EVT_DEREGISTER}}), ecosock_test::DrainQueue(&schQdata));
  // The interposed close of a descriptor without a session is the real one.
  close(client);
  int fresh = socket(AF_INET, SOCK_STREAM, 0);
  int again = dup2(fresh, client);  // the number the application gets back
  close(fresh);
  ASSERT_EQ(client, again);
  TCPSession* next = ecosock_test::AddSession(again, "10.0.0.5", 0);
  ASSERT_EQ(1, poll(fds, count, 1000));
  EXPECT_NE(0, fds[0].revents & POLLHUP);
  EXPECT_EQ(0, handleStateEvents(fds, epochs, count));
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(next, tcpConnList);
  pthread_mutex_unlock(&schedLock);
  EXPECT_EQ(0, getQueueSize(&schQdata));
  close(again);
  close(server);
}

// Sessions whose descriptors the application closed after tracking stopped
// report POLLNVAL at once; the monitor removes them and goes back to sleep.
TEST_F(EcosockStateMonitor, ClosedDescriptorsDoNotMakeItSpin) {
  for (int i = 0; i < 50; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    close(fd);
    ecosock_test::AddSession(600 + i, "10.0.0.5", 443 + i);
  }
  struct timespec cpuStart;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  ASSERT_EQ(0, startTCPStateMonitor());
  ASSERT_TRUE(Eventually([] {
    pthread_mutex_lock(&schedLock);
    bool empty = tcpConnList == nullptr;
    pthread_mutex_unlock(&schedLock);
    return empty;
  }));
  ecosock_test::AddSession(700, "10.0.0.5", 80);
  sleep(2);
  struct timespec cpuEnd;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  double cpu = (cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
  EXPECT_LT(cpu, 0.5);
  EXPECT_EQ(1, Load(&initTSM));
}

}  // namespace
