/*
 * Loads the agent as a library and calls its versions of the socket functions, comparing them with
 * libc's and inspecting the state they leave behind. A test that needs tracking first calls
 * Select(), which renames the process, makes one socket call and waits until the agent reports
 * itself enabled. After that, sessions are looked up by descriptor with Find(), and the agent's
 * lists are touched directly under its schedLock. Tests of process selection and of fork run their
 * checks in a child, whose copy of the agent's state is its own, and pass the verdict back as an
 * exit status.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent_test_util.h"
#include "loaded_agent.h"
#include "files.h"

namespace {

using ecosock_test::LoadedAgent;

using ecosock_test::Eventually;

// A listening TCP socket on 127.0.0.2; its address in *addr.
int Listen(struct sockaddr_in* addr) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  memset(addr, 0, sizeof *addr);
  addr->sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &addr->sin_addr);
  // The port is still 0 from the memset, so the kernel picks a free one; getsockname() then writes
  // it into *addr for the callers to connect to.
  bind(listener, reinterpret_cast<sockaddr*>(addr), sizeof *addr);
  socklen_t len = sizeof *addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(addr), &len);
  // The backlog lets a caller's connect() finish before it calls accept(), or without any accept()
  // at all.
  listen(listener, 64);
  return listener;
}

class EcosockInterposed : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing to a connection whose peer has gone must return an error rather than end the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(agent_.Load()) << dlerror();
  }
  // Names the process as a selected application and waits for tracking.
  void Select() {
    // The macro can skip the test, but a skip or a failed assertion in here returns from Select()
    // alone. Callers therefore test IsSkipped() and HasFatalFailure() before they go on.
    ECOSOCK_NAME_PROCESS_OR_SKIP("com.android.email");
    // The name is examined at a socket call, so a throwaway socket triggers the selection.
    // Tracking comes on some time later, hence the wait.
    agent_.close(agent_.socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(Eventually([&] { return agent_.Enabled() == 1; }));
  }
  LoadedAgent agent_;
};

// Result and errno are compared as one value, so a call that returns the right number but disturbs
// errno still fails.
struct Outcome {
  long result;
  int err;
  bool operator==(const Outcome& o) const { return result == o.result && err == o.err; }
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << o.result << " errno " << o.err; }

// Every call gives the real call's result and errno, in an untracked and in a
// tracked process, on files, pipes and sockets; a successful call leaves
// errno as the caller had it.
TEST_F(EcosockInterposed, CallsReturnWhatLibcReturns) {
  // The untracked pass must come first, because Select() is not undone within the test.
  for (bool tracked : {false, true}) {
    if (tracked) Select();
    if (IsSkipped() || HasFatalFailure()) return;
    int pipefd[2];
    // Without O_NONBLOCK the readv of the empty pipe would block instead of failing with EAGAIN.
    ASSERT_EQ(0, pipe2(pipefd, O_NONBLOCK));
    int file = open("/data/plain", O_CREAT | O_RDWR | O_TRUNC, 0644);
    struct sockaddr_in addr;
    int listener = Listen(&addr);
    // The agent's calls use this end of the connection and the real calls use the accepted end, so
    // each side does the same thing to its peer.
    int tcp = agent_.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(0, agent_.connect(tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    int server = accept(listener, nullptr, nullptr);
    char buf[8] = {};
    struct iovec iov = {buf, sizeof buf};
    struct Case {
      const char* what;
      std::function<long()> agent;
      std::function<long()> real;
    };
    // The cases depend on their order. The two pipe writes supply one byte to each of the two
    // reads, which leaves the pipe empty for readv. The file writes move the shared offset to 3 +
    // 3 + 8 + 8 = 22, the end of the file, so both reads there return 0. On TCP each side sends
    // "hi" before either side waits for two bytes.
    const std::vector<Case> cases = {
        {"write to a pipe", [&] { return agent_.write(pipefd[1], "a", 1); },
         [&] { return ::write(pipefd[1], "a", 1); }},
        {"read from a pipe", [&] { return agent_.read(pipefd[0], buf, 1); },
         [&] { return ::read(pipefd[0], buf, 1); }},
        {"readv of an empty pipe", [&] { return agent_.readv(pipefd[0], &iov, 1); },
         [&] { return ::readv(pipefd[0], &iov, 1); }},
        {"write to a file", [&] { return agent_.write(file, "xyz", 3); },
         [&] { return ::write(file, "xyz", 3); }},
        {"writev to a file", [&] { return agent_.writev(file, &iov, 1); },
         [&] { return ::writev(file, &iov, 1); }},
        {"read at end of a file", [&] { return agent_.read(file, buf, 4); },
         [&] { return ::read(file, buf, 4); }},
        {"send on a file", [&] { return agent_.send(file, "x", 1, 0); },
         [&] { return ::send(file, "x", 1, 0); }},
        {"recv on a pipe", [&] { return agent_.recv(pipefd[0], buf, 1, 0); },
         [&] { return ::recv(pipefd[0], buf, 1, 0); }},
        {"write to a closed descriptor", [&] { return agent_.write(900, "x", 1); },
         [&] { return ::write(900, "x", 1); }},
        {"close of a closed descriptor", [&] { return agent_.close(901); },
         [&] { return ::close(901); }},
        {"send on TCP", [&] { return agent_.send(tcp, "hi", 2, 0); },
         [&] { return ::send(server, "hi", 2, 0); }},
        {"recvfrom on TCP", [&] { return agent_.recvfrom(tcp, buf, 2, MSG_WAITALL, nullptr, nullptr); },
         [&] { return ::recvfrom(server, buf, 2, MSG_WAITALL, nullptr, nullptr); }},
        {"sendto on TCP", [&] { return agent_.sendto(tcp, "", 0, 0, nullptr, 0); },
         [&] { return ::sendto(server, "", 0, 0, nullptr, 0); }},
        {"recv with nothing there", [&] { return agent_.recv(tcp, buf, 1, MSG_DONTWAIT); },
         [&] { return ::recv(server, buf, 1, MSG_DONTWAIT); }},
        {"connect of a file", [&] {
           return static_cast<long>(agent_.connect(file, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
         },
         [&] {
           return static_cast<long>(::connect(file, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
         }},
        {"connect to a bad address", [&] {
           // Address 8 is not mapped, so the kernel fails the call with EFAULT. Reading the
           // address in the agent before the real call has succeeded would crash here.
           return static_cast<long>(agent_.connect(tcp, reinterpret_cast<sockaddr*>(8), sizeof addr));
         },
         [&] {
           return static_cast<long>(::connect(server, reinterpret_cast<sockaddr*>(8), sizeof addr));
         }},
        {"getaddrinfo of nothing", [&] {
           // With neither a host nor a service the call fails through its return value, an EAI
           // code, and not through -1.
           struct addrinfo* res = nullptr;
           return static_cast<long>(agent_.getaddrinfo(nullptr, nullptr, nullptr, &res));
         },
         [&] {
           struct addrinfo* res = nullptr;
           return static_cast<long>(::getaddrinfo(nullptr, nullptr, nullptr, &res));
         }},
    };
    for (const Case& c : cases) {
      // The odd value shows whether errno was touched: after a successful call 1234 must still be
      // there. It is set again before the real call so that both start alike.
      errno = 1234;
      long a = c.agent();
      Outcome viaAgent{a, errno};
      errno = 1234;
      long r = c.real();
      Outcome direct{r, errno};
      EXPECT_EQ(direct, viaAgent) << c.what << (tracked ? ", tracked" : ", untracked");
    }
    // Closing files and pipes (and tracked sockets) leaves errno alone.
    for (int fd : {file, pipefd[0], pipefd[1], tcp}) {
      errno = 1234;
      EXPECT_EQ(0, agent_.close(fd));
      EXPECT_EQ(1234, errno) << fd;
    }
    ::close(server);
    ::close(listener);
  }
}

// The first calls of a process may come from several threads at once: each
// waits for the one binding and none sees a half-filled table.
TEST_F(EcosockInterposed, FirstCallsFromManyThreadsBindOnce) {
  int pipefd[2];
  ASSERT_EQ(0, pipe(pipefd));
  pthread_barrier_t start;
  // The count must equal the number of threads started below, or pthread_barrier_wait() would not
  // release them together.
  pthread_barrier_init(&start, nullptr, 8);
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      pthread_barrier_wait(&start);
      // Nobody reads the pipe, but eight single bytes fit in it, so no write blocks.
      bool ok = agent_.write(pipefd[1], "x", 1) == 1;
      int fd = agent_.socket(AF_UNIX, SOCK_STREAM, 0);
      ok = ok && fd >= 0 && agent_.close(fd) == 0;
      if (ok) ++good;
    });
  }
  // The threads use the barrier, the counter and the pipe by reference, so they must end before
  // any of these goes away.
  for (auto& t : threads) t.join();
  pthread_barrier_destroy(&start);
  EXPECT_EQ(8, good);
  int* initialized = reinterpret_cast<int*>(dlsym(agent_.handle, "initialized"));
  ASSERT_NE(nullptr, initialized);
  EXPECT_EQ(1, __atomic_load_n(initialized, __ATOMIC_ACQUIRE));
  ::close(pipefd[0]);
  ::close(pipefd[1]);
}

// Whether a process is selected depends on its name as it is at each socket
// call, until it is found selected.
TEST_F(EcosockInterposed, SelectionFollowsTheNameAtTheSocketCall) {
  struct Case {
    const char* name;
    int selected;
  };
  // A longer name can match, as "com.android.email:remote" does, while the shorter "com.android"
  // does not. The match starts at the first character: a leading x is enough to rule out
  // "xcom.facebook.katana".
  const Case cases[] = {
      {"com.android.email:remote", 1}, {"com.android", 0},       {"flipboard.app", 1},
      {"flipboard", 0},                {"wongi.weather", 1},      {"zygote", 0},
      {"com.facebook.katana", 1},      {"xcom.facebook.katana", 0},
  };
  ECOSOCK_SKIP_WHERE_NO_RENAME();
  for (const Case& c : cases) {
    // Each name gets its own child, so a selection made for one cannot carry over to the next; the
    // parent makes no socket call through the agent here.
    pid_t child = fork();
    if (child == 0) {
      ecosock_test::SetProcessName(c.name);
      agent_.close(agent_.socket(AF_UNIX, SOCK_STREAM, 0));
      // The flags use different values: isAppProcess is 0 for a selected process and -1 otherwise,
      // while isAppChecked and startECOSOCK are 1 and 0.
      bool ok = strcmp(agent_.procName, c.name) == 0 &&
                *agent_.isAppProcess == (c.selected ? 0 : -1) &&
                *agent_.isAppChecked == c.selected && *agent_.startECOSOCK == c.selected;
      // A failed expectation in the child would not reach the parent, so the result travels as the
      // exit status. _exit() also keeps the child from running the parent's exit handlers.
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
  }
}

// A child of "zygote" that renames itself is selected at its next socket
// call, while "zygote" itself stays unselected and starts no thread.
TEST_F(EcosockInterposed, AChildOfZygoteIsSelectedByItsNewName) {
  ECOSOCK_SKIP_WHERE_NO_RENAME();
  ASSERT_TRUE(ecosock_test::SetProcessName("zygote"));
  agent_.close(agent_.socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(-1, *agent_.isAppProcess);
  EXPECT_EQ(0, *agent_.startECOSOCK);
  pid_t child = fork();
  if (child == 0) {
    // The child still bears the inherited name at this call, so it must stay unselected; the
    // rename counts from the next socket call.
    agent_.close(agent_.socket(AF_INET, SOCK_STREAM, 0));
    bool stillZygote = *agent_.isAppProcess == -1;
    ecosock_test::SetProcessName("com.twitter.android");
    agent_.close(agent_.socket(AF_INET, SOCK_STREAM, 0));
    bool selected = *agent_.isAppProcess == 0 && *agent_.startECOSOCK == 1;
    bool tracking = Eventually([&] { return agent_.Enabled() == 1; });
    // A new socket is needed for the session check, since the earlier ones were opened before
    // tracking was known to be on and are closed again.
    int fd = agent_.socket(AF_INET, SOCK_STREAM, 0);
    TCPSession s;
    bool session = agent_.Find(fd, &s);
    _exit(stillZygote && selected && tracking && session ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's selection changed its own copy of the flags, so the parent must look as it did
  // before the fork.
  EXPECT_EQ(-1, *agent_.isAppProcess);
  EXPECT_EQ(0, *agent_.startECOSOCK);
}

// The agent's threads do not survive a fork: the child of a tracking
// process only forwards its calls.
TEST_F(EcosockInterposed, AForkedChildOfATrackedProcessIsNotTracked) {
  Select();
  if (IsSkipped() || HasFatalFailure()) return;
  pid_t child = fork();
  if (child == 0) {
    int fd = agent_.socket(AF_INET, SOCK_STREAM, 0);
    TCPSession s;
    // The child inherits memory that says tracking is on, yet Enabled() must give 0. Its socket
    // call must still work, but without creating a session.
    _exit(agent_.Enabled() == 0 && fd >= 0 && !agent_.Find(fd, &s) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(1, agent_.Enabled());
}

TEST_F(EcosockInterposed, OnlyPlainTcpSocketsGetSessions) {
  Select();
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    int domain;
    int type;
    bool session;
  };
  // SOCK_NONBLOCK or SOCK_CLOEXEC in the type still makes a TCP socket, but the agent gives it no
  // session; the type must be SOCK_STREAM alone.
  const Case cases[] = {
      {AF_INET, SOCK_STREAM, true},
      {AF_INET6, SOCK_STREAM, true},
      {AF_INET, SOCK_STREAM | SOCK_NONBLOCK, false},
      {AF_INET, SOCK_STREAM | SOCK_CLOEXEC, false},
      {AF_INET, SOCK_DGRAM, false},
      {AF_UNIX, SOCK_STREAM, false},
  };
  for (const Case& c : cases) {
    int fd = agent_.socket(c.domain, c.type, 0);
    ASSERT_GE(fd, 0);
    TCPSession s;
    EXPECT_EQ(c.session, agent_.Find(fd, &s)) << c.domain << " " << c.type;
    EXPECT_EQ(0, agent_.close(fd));
    EXPECT_FALSE(agent_.Find(fd, &s));
  }
  // A failing close leaves the session.
  pthread_mutex_lock(agent_.schedLock);
  // The session is inserted by hand for 950, a number with no open descriptor, so that close()
  // fails while a session exists. The list is changed with schedLock held.
  agent_.insertTCPSessionList(agent_.tcpConnList, 950);
  pthread_mutex_unlock(agent_.schedLock);
  EXPECT_EQ(-1, agent_.close(950));
  TCPSession s;
  EXPECT_TRUE(agent_.Find(950, &s));
}

TEST_F(EcosockInterposed, ConnectRecordsIpv4AndMappedAddressesOnly) {
  Select();
  if (IsSkipped() || HasFatalFailure()) return;
  struct sockaddr_in addr;
  int listener = Listen(&addr);
  // The expected port is in host order, as the session stores it, while sin6_port below takes the
  // network-order value unchanged.
  int port = ntohs(addr.sin_port);
  struct Case {
    const char* what;
    const char* v6;  // null: the IPv4 address
    const char* ip;
    int port;
  };
  const Case cases[] = {
      {"IPv4", nullptr, "127.0.0.2", port},
      {"IPv4-mapped IPv6", "::ffff:127.0.0.2", "127.0.0.2", port},
      {"plain IPv6", "::1", "", 0},
  };
  for (const Case& c : cases) {
    int fd;
    if (c.v6 == nullptr) {
      fd = agent_.socket(AF_INET, SOCK_STREAM, 0);
      agent_.connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
      fd = agent_.socket(AF_INET6, SOCK_STREAM, 0);
      struct sockaddr_in6 a6 = {};
      a6.sin6_family = AF_INET6;
      a6.sin6_port = addr.sin_port;
      inet_pton(AF_INET6, c.v6, &a6.sin6_addr);
      agent_.connect(fd, reinterpret_cast<sockaddr*>(&a6), sizeof a6);
    }
    TCPSession s;
    std::string ip;
    ASSERT_TRUE(agent_.Find(fd, &s, &ip)) << c.what;
    EXPECT_EQ(c.ip, ip) << c.what;
    EXPECT_EQ(c.port, s.port) << c.what;
    agent_.close(fd);
  }
  ::close(listener);
}

TEST_F(EcosockInterposed, TransfersUpdateTheirSession) {
  Select();
  if (IsSkipped() || HasFatalFailure()) return;
  struct sockaddr_in addr;
  int listener = Listen(&addr);
  int fd = agent_.socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(0, agent_.connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  int server = accept(listener, nullptr, nullptr);
  TCPSession s;
  // An empty write returns 0 and still sets lastSendTime, which the check two lines down sees as a
  // nonzero second count.
  EXPECT_EQ(0, agent_.write(fd, "", 0));  // 0 counts as a send
  ASSERT_TRUE(agent_.Find(fd, &s));
  EXPECT_NE(0, s.lastSendTime.tv_sec);
  ::shutdown(server, SHUT_WR);
  char c;
  // The peer has shut down its sending side, so this 0 means end of stream, and lastRecvTime must
  // keep its initial 0.
  EXPECT_EQ(0, agent_.read(fd, &c, 1));  // 0 is no receive
  ASSERT_TRUE(agent_.Find(fd, &s));
  EXPECT_EQ(0, s.lastRecvTime.tv_sec);
  agent_.close(fd);
  ::close(server);
  ::close(listener);
}

TEST_F(EcosockInterposed, GetaddrinfoFeedsNamesOnly) {
  Select();
  if (IsSkipped() || HasFatalFailure()) return;
  struct addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct Case {
    const char* node;
    int rc;
  };
  // "localhost" comes last on purpose: had the numeric address or the failed name been cached, it
  // would already hold the root, and the checks below would find it there.
  const Case cases[] = {{"127.0.0.2", 0}, {"no.such.host.invalid", EAI_NONAME}, {"localhost", 0}};
  for (const Case& c : cases) {
    struct addrinfo* res = nullptr;
    int rc = agent_.getaddrinfo(c.node, "80", &hints, &res);
    if (c.rc == 0) {
      EXPECT_EQ(0, rc) << c.node;
    } else {
      // The exact code is not compared, since a failed lookup can give another error, such as
      // EAI_AGAIN when no name server answers.
      EXPECT_NE(0, rc) << c.node;
    }
    if (rc == 0) freeaddrinfo(res);
  }
  pthread_mutex_lock(agent_.schedLock);
  DNSCacheEntry* root = *agent_.dnsCache;
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ("127.0.0.1", root->ip);
  EXPECT_STREQ("localhost", root->domainName);
  // No child on either side means that "localhost" is the single entry in the tree.
  EXPECT_EQ(nullptr, root->greater);
  EXPECT_EQ(nullptr, root->smaller);
  pthread_mutex_unlock(agent_.schedLock);
}

}  // namespace
