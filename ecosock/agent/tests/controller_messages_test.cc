/*
 * Checks the text the agent writes to its controller and how it reacts when the write or the
 * connection fails. The fixture joins both sides with a socketpair: the agent's functions write to
 * link_[0] and the test reads the bytes back from link_[1]. The parameterized tests pass a
 * descriptor whose write fails, then compare the log and enableECOSOCK with what that errno calls
 * for. The connection tests use a listening socket instead. The agent's state is global, so the
 * fixture prepares it before each test and clears it afterwards.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "libc_table.h"
#include "log_capture.h"
#include "session_tracking.h"
#include "files.h"

namespace {

std::vector<vtx_test::LogLine> ErrorLines(const std::vector<std::string>& texts) {
  std::vector<vtx_test::LogLine> lines;
  for (const std::string& text : texts) lines.push_back({6, "ecosock", text});
  return lines;
}

class EcosockMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // A SIGPIPE raised by the agent would end this process.
    signal(SIGPIPE, SIG_DFL);
    ASSERT_EQ(0, initializeTCPSessionAgent());
    ecosock_test::ReadyQueues();
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, link_));
    // Reads on the test's end must return at once, or Received() would hang where a test expects
    // no message.
    fcntl(link_[1], F_SETFL, O_NONBLOCK);
    pid = 4321;
    enableECOSOCK = 1;
    TCPSession* s = ecosock_test::AddSession(7, "10.1.2.3", 443);
    // A 200 message reports this timeout, while a 100 message ends in 0.
    s->serverTimeout = 600;
  }
  void TearDown() override {
    close(link_[0]);
    if (link_[1] >= 0) close(link_[1]);
    ecosock_test::ClearAgentState();
  }

  // One read takes whatever has been written so far, so it must follow each call for the text to
  // be that call's alone. Nothing waiting, end of stream and an error give an empty string.
  std::string Received() {
    char buf[1024];
    ssize_t n = read(link_[1], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }

  // The -1 keeps TearDown from closing the number twice, when it might already belong to another
  // descriptor.
  void ClosePeer() {
    close(link_[1]);
    link_[1] = -1;
  }

  int link_[2] = {-1, -1};
};

TEST_F(EcosockMessages, EachMessageIsOneWriteOfItsExactBytes) {
  int sock = link_[0];
  EXPECT_EQ(0, queryTimeout(&sock, 7));
  EXPECT_EQ("100 7 10.1.2.3 443 0\r\n", Received());
  EXPECT_EQ(0, updateTimeout(&sock, 7));
  EXPECT_EQ("200 7 10.1.2.3 443 600\r\n", Received());
  EXPECT_EQ(0, registerBatchClose(sock, 4));
  EXPECT_EQ("300 4 4321\r\n", Received());
  EXPECT_EQ(0, registerBatchClose(sock, 0));
  EXPECT_EQ("300 0 4321\r\n", Received());
  EXPECT_EQ(0, deregisterConnection(sock, 7));
  EXPECT_EQ("500 7 4321\r\n", Received());
  EXPECT_EQ(5, noOfRequest);
  EXPECT_EQ(22u + 24u + 12u + 12u + 12u, totalSentBytes);
  EXPECT_EQ(1, enableECOSOCK);
}

// Session 99 does not exist, session 8 has no address, and the last two calls have no usable
// socket. No write is attempted, so the counters stay at 0 and the agent stays enabled.
TEST_F(EcosockMessages, NothingIsSentWithoutASessionAddressOrController) {
  ecosock_test::AddSession(8, nullptr, 0);
  int sock = link_[0];
  int none = -1;
  EXPECT_EQ(-1, queryTimeout(&sock, 99));
  EXPECT_EQ(-1, updateTimeout(&sock, 8));
  EXPECT_EQ(-1, queryTimeout(&none, 7));
  EXPECT_EQ(-1, updateTimeout(nullptr, 7));
  EXPECT_EQ("", Received());
  EXPECT_EQ(0, noOfRequest);
  EXPECT_EQ(0u, totalSentBytes);
  EXPECT_EQ(1, enableECOSOCK);
}

// How a write to the controller can fail, and the errno it gives.
enum class Broken { kPeerClosed, kClosedDescriptor, kNotASocket };

// err is the errno the log must show; offHook says whether enableECOSOCK must fall to 0.
struct OffHookCase {
  Broken broken;
  int err;
  bool offHook;
};

void PrintTo(const OffHookCase& c, std::ostream* os) {
  *os << "errno " << c.err << (c.offHook ? ", off-hook" : ", stays on");
}

class EcosockOffHooking : public EcosockMessages,
                          public ::testing::WithParamInterface<OffHookCase> {
 protected:
  // Returns a descriptor on which a message fails with the errno of the case. Call it once per
  // test: a second call would overwrite pipe_ and lose the first two ends.
  int BrokenSocket() {
    switch (GetParam().broken) {
      case Broken::kPeerClosed:
        ClosePeer();
        return link_[0];
      case Broken::kClosedDescriptor:
        // A number no descriptor of this process uses.
        EXPECT_EQ(-1, fcntl(999, F_GETFD));
        return 999;
      case Broken::kNotASocket:
        EXPECT_EQ(0, pipe(pipe_));
        // A plain write() to this end would succeed, so ENOTSOCK shows that messages go out by a
        // socket call.
        return pipe_[1];
    }
    return -1;
  }
  void TearDown() override {
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
    EcosockMessages::TearDown();
  }
  int pipe_[2] = {-1, -1};
};

TEST_P(EcosockOffHooking, QueryAndUpdateGoOffHookOnlyOnEbadfAndEpipe) {
  const OffHookCase& c = GetParam();
  int sock = BrokenSocket();
  const char* ops[] = {"queryTimeout", "updateTimeout"};
  for (const char* op : ops) {
    // The first operation may have turned the agent off, which would spoil the check on the
    // second.
    enableECOSOCK = 1;
    vtx_test::LogCapture cap;
    int rc = std::string(op) == "queryTimeout" ? queryTimeout(&sock, 7) : updateTimeout(&sock, 7);
    EXPECT_EQ(-1, rc);
    // For descriptor 999 this gives "[queryTimeout] write failed for socket[999], errno[9]".
    std::vector<std::string> texts = {"[" + std::string(op) + "] write failed for socket[" +
                                      std::to_string(sock) + "], errno[" + std::to_string(c.err) +
                                      "]"};
    if (c.offHook) {
      texts.push_back("[" + std::string(op) +
                      "] Local agent unable to connect to the Global Scheduler, Off-Hooking");
    }
    EXPECT_EQ(ErrorLines(texts), cap.Lines()) << op;
    EXPECT_EQ(c.offHook ? 0 : 1, enableECOSOCK) << op;
  }
  EXPECT_EQ(0, noOfRequest);
}

// These two also log the failure and return -1, but leave enableECOSOCK at 1 even for EPIPE and
// EBADF.
TEST_P(EcosockOffHooking, BatchCloseAndDeregisterNeverGoOffHook) {
  const OffHookCase& c = GetParam();
  int sock = BrokenSocket();
  vtx_test::LogCapture cap;
  EXPECT_EQ(-1, registerBatchClose(sock, 4));
  EXPECT_EQ(-1, deregisterConnection(sock, 7));
  std::string tail = "] write to socket[" + std::to_string(sock) + "] failed, errno[" +
                     std::to_string(c.err) + "]";
  EXPECT_EQ(ErrorLines({"[registerBatchClose" + tail, "[deregisterConnection" + tail}),
            cap.Lines());
  EXPECT_EQ(1, enableECOSOCK);
}

// The enum value indexes kNames, so the names must keep the order of Broken: kNotASocket is 2 and
// gives "Enotsock".
std::string OffHookCaseName(const ::testing::TestParamInfo<OffHookCase>& info) {
  static const char* const kNames[] = {"Epipe", "Ebadf", "Enotsock"};
  return kNames[static_cast<int>(info.param.broken)];
}

INSTANTIATE_TEST_SUITE_P(Errors, EcosockOffHooking,
                         ::testing::Values(OffHookCase{Broken::kPeerClosed, EPIPE, true},
                                           OffHookCase{Broken::kClosedDescriptor, EBADF, true},
                                           OffHookCase{Broken::kNotASocket, ENOTSOCK, false}),
                         OffHookCaseName);

TEST(EcosockConnect, ReachesAListeningController) {
  ASSERT_EQ(0, initializeTCPSessionAgent());
  ASSERT_TRUE(vtx_test::MakeDirs("/data/data"));
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr;
  socklen_t len = ecosock::buildControllerAddress(&addr);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), len));
  // The backlog lets the connect below complete before accept() is called, so one thread can play
  // both sides.
  ASSERT_EQ(0, listen(listener, 1));
  vtx_test::LogCapture cap;
  int sock = connectToGlobalScheduler("/data/data/ecosockSocket");
  ASSERT_GE(sock, 0);
  int accepted = accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  ASSERT_EQ(0, deregisterConnection(sock, 3));
  char buf[64] = {};
  // "500 3 -1" is 8 characters plus CR LF. The zeroed buffer supplies the terminator that the
  // message lacks.
  EXPECT_EQ(10, read(accepted, buf, sizeof buf));
  EXPECT_STREQ("500 3 -1\r\n", buf);
  EXPECT_TRUE(cap.Lines().empty());
  close(accepted);
  close(sock);
  close(listener);
}

TEST(EcosockConnect, FailuresAreLoggedWithErrno) {
  struct Case {
    bool bind;
    const char* path;
    std::vector<std::string> texts;
  };
  // Order matters: the first case needs libc still null, and the second binds it for the rest. On
  // Linux errno 11 is EAGAIN, 2 is ENOENT and 36 is ENAMETOOLONG.
  const Case cases[] = {
      // No binding: the socket cannot even be created.
      {false, "/data/data/ecosockSocket",
       {"[connectToGlobalScheduler] Error in creating UNIX domain socket, errno[11]"}},
      {true, "/data/data/ecosockSocket",
       {"[connectToGlobalScheduler] Error in connecting ecosock Controller, errno[2]"}},
      {true, "/data/data/absent/ecosockSocketThatIsFarTooLongForTheSocketAddressPathField/"
             "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       {"[connectToGlobalScheduler] Error in connecting ecosock Controller, errno[36]"}},
  };
  for (const Case& c : cases) {
    if (c.bind && libc == nullptr) {
      ASSERT_EQ(0, initializeTCPSessionAgent());
    }
    vtx_test::LogCapture cap;
    EXPECT_EQ(-1, connectToGlobalScheduler(c.path));
    EXPECT_EQ(ErrorLines(c.texts), cap.Lines());
  }
}

}  // namespace

namespace {

// A server close is learnt at close() or by the state monitor, which remove
// the session at once; the 200 the scheduler formats later must still carry
// the learnt endpoint and timeout.
TEST_F(EcosockMessages, ServerCloseReportOutlivesItsSession) {
  pthread_mutex_lock(&schedLock);
  TCPSession* s = tcpConnList;
  gettimeofday(&s->lastRecvTime, nullptr);
  // With the last receive 30 seconds back, the report below must say 30, not the 600 from SetUp.
  s->lastRecvTime.tv_sec -= 30;
  pthread_mutex_unlock(&schedLock);
  ASSERT_EQ(0, updateServerTimeout(&tcpConnList, 7));
  pthread_mutex_lock(&schedLock);
  // The session goes before the report is made, so the endpoint and the 30 must come from what
  // updateServerTimeout kept. This call is made with schedLock held, updateServerTimeout with it
  // released.
  deleteTCPSessionList(&tcpConnList, 7);
  pthread_mutex_unlock(&schedLock);
  int gcSock = link_[0];
  EXPECT_EQ(0, updateTimeout(&gcSock, 7));
  EXPECT_EQ("200 7 10.1.2.3 443 30\r\n", Received());
  // Taken once: a later 200 for the number is the session's again (none).
  EXPECT_EQ(-1, updateTimeout(&gcSock, 7));
  EXPECT_EQ("", Received());
}

}  // namespace
