#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "agent_state.h"
#include "agent_test_util.h"
#include "agent_threads.h"
#include "controller_answers.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "libc_table.h"
#include "log_capture.h"
#include "files.h"

namespace {

const char kAppCacheFile[] = "/data/data/com.android.email/cache/localCache.txt";

using ecosock_test::Eventually;

// On Linux /proc/self/task has one directory per thread of the process; the entries . and .. are
// not counted.
int Threads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  while (dirent* d = readdir(dir)) count += d->d_name[0] != '.';
  closedir(dir);
  return count;
}

// The test plays the controller on the agent's one connection.
class EcosockControllerFlow : public ::testing::Test {
 protected:
  // The listener has to be bound before the threads start, or their connect would find no
  // controller and the agent would run without one. Ignoring SIGPIPE lets a write to a closed
  // connection fail with an error instead of ending the process, which the end of the flow test
  // relies on.
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    pid = getpid();
    ASSERT_EQ(0, initializeTCPSessionAgent());
    bool named = ecosock_test::SetProcessName("com.android.email");
    ASSERT_TRUE(named || ecosock_test::Emulated());
    cacheFile_ = ecosock_test::CacheFileOf(named, kAppCacheFile);
    ASSERT_TRUE(vtx_test::MakeDirs("/data/data/com.android.email/cache"));
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr;
    socklen_t len = ecosock::buildControllerAddress(&addr);
    ASSERT_EQ(0, bind(listener_, reinterpret_cast<sockaddr*>(&addr), len));
    ASSERT_EQ(0, listen(listener_, 4));
    threadsBefore_ = Threads();
    startAgentThreads();
    struct pollfd pfd = {listener_, POLLIN, 0};
    ASSERT_EQ(1, poll(&pfd, 1, 3000));
    controller_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(controller_, 0);
    // Waits until the agent is enabled, so that a test doesn't queue events while it is still
    // starting.
    ASSERT_TRUE(Eventually([] { return __atomic_load_n(&enableECOSOCK, __ATOMIC_ACQUIRE) == 1; }));
  }
  void TearDown() override {
    close(controller_);
    close(listener_);
  }

  // The next message the agent sent, "" when none came within a second.
  std::string Next() {
    // A stream keeps no message borders: one read may bring half a message or several. Bytes after
    // the first line end stay in pending_ for the next call.
    while (pending_.find("\r\n") == std::string::npos) {
      struct pollfd pfd = {controller_, POLLIN, 0};
      if (poll(&pfd, 1, 1000) != 1) return "";
      char buf[256];
      ssize_t n = read(controller_, buf, sizeof buf);
      // End of stream also yields "", so a caller can't tell it from silence.
      if (n <= 0) return "";
      pending_.append(buf, static_cast<size_t>(n));
    }
    size_t end = pending_.find("\r\n") + 2;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end);
    return line;
  }
  void Send(const std::string& text) {
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(controller_, text.data(), text.size()));
  }
  // A session on a socket pair, so a batch close has a real socket to shut.
  TCPSession* Session(const char* ip, int guard) {
    int pair[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    TCPSession* s = ecosock_test::AddSession(pair[0], ip, 443);
    // The agent's threads are already running and may look at the session, so the guard is set
    // under their lock.
    pthread_mutex_lock(&schedLock);
    s->guardTimeout = guard;
    pthread_mutex_unlock(&schedLock);
    return s;
  }
  std::string Pid() { return std::to_string(getpid()); }

  const char* cacheFile_ = nullptr;
  int listener_ = -1;
  int controller_ = -1;
  int threadsBefore_ = 0;
  std::string pending_;
};

TEST_F(EcosockControllerFlow, QueryAnswerGuardExpiryBatchCloseAndEndOfStream) {
  EXPECT_LE(threadsBefore_ + 4, Threads());
  int running = Threads();
  TCPSession* a = Session("10.0.0.5", 3);
  int fa = a->sockfd;
  notifyInternalScheduler(fa, EVT_QUERY_TIMEOUT);
  EXPECT_EQ("100 " + std::to_string(fa) + " 10.0.0.5 443 0\r\n", Next());
  Send("100 " + std::to_string(fa) + " 10.0.0.5 443 30\r\n");
  ASSERT_TRUE(Eventually([&] {
    pthread_mutex_lock(&schedLock);
    int t = a->serverTimeout;
    pthread_mutex_unlock(&schedLock);
    return t == 30;
  }));
  // Written by the state monitor's thread, a moment after the answer.
  EXPECT_TRUE(Eventually([&] {
    return vtx_test::ReadFileOr(cacheFile_).find("\n10.0.0.5|10.0.0.5_443|30\n") !=
           std::string::npos;
  }));

  // Expiries: the first asks; while it is outstanding only short guards ask.
  int fb = Session("10.0.0.6", 9)->sockfd;
  int fc = Session("10.0.0.7", 2)->sockfd;
  notifyInternalScheduler(fa, EVT_TIMER_EXPIRED);
  notifyInternalScheduler(fb, EVT_TIMER_EXPIRED);
  notifyInternalScheduler(fc, EVT_TIMER_EXPIRED);
  notifyInternalScheduler(4242, EVT_TIMER_EXPIRED);  // session already gone
  EXPECT_EQ("300 3 " + Pid() + "\r\n", Next());
  EXPECT_EQ("300 2 " + Pid() + "\r\n", Next());
  EXPECT_EQ("300 0 " + Pid() + "\r\n", Next());
  EXPECT_EQ(1, __atomic_load_n(&registerBatchFlag, __ATOMIC_RELAXED));

  // The 400 closes the three marked sessions; the scheduler reports them.
  Send("400 0\r\n");
  EXPECT_EQ("500 " + std::to_string(fc) + " " + Pid() + "\r\n", Next());
  EXPECT_EQ("500 " + std::to_string(fb) + " " + Pid() + "\r\n", Next());
  EXPECT_EQ("500 " + std::to_string(fa) + " " + Pid() + "\r\n", Next());
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(nullptr, tcpConnList);
  pthread_mutex_unlock(&schedLock);
  EXPECT_EQ(0, __atomic_load_n(&registerBatchFlag, __ATOMIC_RELAXED));
  EXPECT_EQ(3, __atomic_load_n(&globalCloseCount, __ATOMIC_RELAXED));

  // The controller goes away: the interface thread stops waiting on it, and
  // the next query takes the agent off-hook.
  vtx_test::LogCapture cap;
  shutdown(controller_, SHUT_RDWR);
  ASSERT_TRUE(Eventually([&] { return Threads() == running - 1; }));
  TCPSession* d = Session("10.0.0.8", 0);
  notifyInternalScheduler(d->sockfd, EVT_QUERY_TIMEOUT);
  ASSERT_TRUE(Eventually([] { return __atomic_load_n(&enableECOSOCK, __ATOMIC_ACQUIRE) == 0; }));
  int sock = __atomic_load_n(&gcSockfd, __ATOMIC_ACQUIRE);
  EXPECT_EQ((std::vector<std::string>{
                "[queryTimeout] write failed for socket[" + std::to_string(sock) + "], errno[32]",
                "[queryTimeout] Local agent unable to connect to the Global Scheduler, Off-Hooking"}),
            cap.Texts("ecosock"));
}

TEST(EcosockAgentThreads, WithoutAControllerTheAgentStillTracks) {
  pid = getpid();
  ASSERT_EQ(0, initializeTCPSessionAgent());
  // Capturing starts before the threads do, because the connect messages are logged during their
  // start.
  vtx_test::LogCapture cap;
  startAgentThreads();
  // A second start that took effect would connect again and log the two messages twice.
  startAgentThreads();  // once per process
  ASSERT_TRUE(Eventually([] { return __atomic_load_n(&enableECOSOCK, __ATOMIC_ACQUIRE) == 1; }));
  // The agent counts as enabled even though no connection exists; -1 is what marks the missing
  // controller.
  EXPECT_EQ(-1, __atomic_load_n(&gcSockfd, __ATOMIC_ACQUIRE));
  EXPECT_EQ((std::vector<std::string>{
                "[connectToGlobalScheduler] Error in connecting ecosock Controller, errno[2]",
                "[globalControllerInterface] Local agent Unable to connect to the Global Scheduler"}),
            cap.Texts("ecosock"));
  EXPECT_NE(0, __atomic_load_n(&schedID, __ATOMIC_ACQUIRE));
  EXPECT_NE(0, __atomic_load_n(&timerThreadID, __ATOMIC_ACQUIRE));
  EXPECT_NE(0, __atomic_load_n(&globalContrID, __ATOMIC_ACQUIRE));
  EXPECT_EQ(1, __atomic_load_n(&startECOSOCK, __ATOMIC_ACQUIRE));
  // An expiry without a controller marks nothing and sends nothing.
  TCPSession* s = ecosock_test::AddSession(5, "10.0.0.5", 0);  // not polled
  notifyInternalScheduler(5, EVT_TIMER_EXPIRED);
  // Nothing signals that an event was handled without effect, so the test gives the scheduler 100
  // ms before checking that the mark and the flag are still 0.
  usleep(100 * 1000);
  pthread_mutex_lock(&schedLock);
  EXPECT_EQ(0, s->batchMark);
  pthread_mutex_unlock(&schedLock);
  EXPECT_EQ(0, __atomic_load_n(&registerBatchFlag, __ATOMIC_RELAXED));
}

}  // namespace
