// Many sessions with one-second guard timeouts and heavy traffic in several
// application threads, against a controller that answers every batch close
// request at once: guard timer expiries, batch closes, session removals and
// the application's own calls all meet, and nothing may deadlock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "agent_test_util.h"
#include "ecosock/protocol.h"
#include "loaded_agent.h"
#include "files.h"

namespace {

using ecosock_test::LoadedAgent;

constexpr int kAppThreads = 4;
// qemu-user keeps at most 32 POSIX timers per process.
const int kSessionsPerThread = ecosock_test::Emulated() ? 6 : 16;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The controller: answers 100 with a 2 s timeout (so guard timeouts are 1 s)
// and every 300 with a 400. Every session reports itself with 100 or, once
// the endpoint's timeout is cached, 200.
struct FakeController {
  int listener = -1;
  std::atomic<bool> stop{false};
  std::atomic<int> queries{0}, requests{0}, removals{0};
  std::thread thread;

  void Start() {
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr;
    socklen_t len = ecosock::buildControllerAddress(&addr);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), len));
    ASSERT_EQ(0, listen(listener, 4));
    thread = std::thread([this] { Serve(); });
  }
  void Answer(int agent, const std::string& line) {
    int code = 0, conn = 0, port = 0;
    char ip[32] = {};
    if (sscanf(line.c_str(), "%d %d %31s %d", &code, &conn, ip, &port) < 1) return;
    std::string reply;
    if (code == 100) {
      ++queries;
      reply = "100 " + std::to_string(conn) + " " + ip + " " + std::to_string(port) + " 2\r\n";
    } else if (code == 200) {
      ++queries;  // the endpoint's timeout was cached from an earlier answer
    } else if (code == 300) {
      ++requests;
      reply = "400 0\r\n";
    } else if (code == 500) {
      ++removals;
    }
    if (!reply.empty()) send(agent, reply.data(), reply.size(), MSG_NOSIGNAL);
  }
  void Serve() {
    struct pollfd pfd = {listener, POLLIN, 0};
    if (poll(&pfd, 1, 5000) != 1) return;
    int agent = accept(listener, nullptr, nullptr);
    std::string pending;
    while (!stop) {
      struct pollfd a = {agent, POLLIN, 0};
      if (poll(&a, 1, 100) != 1) continue;
      char buf[512];
      ssize_t n = read(agent, buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find("\r\n")) != std::string::npos) {
        Answer(agent, pending.substr(0, end));
        pending.erase(0, end + 2);
      }
    }
    close(agent);
  }
  void Stop() {
    stop = true;
    thread.join();
    close(listener);
  }
};

// Echoes every byte; closes a connection at its end of stream.
struct EchoServer {
  int listener = -1;
  struct sockaddr_in addr = {};
  std::atomic<bool> stop{false};
  std::thread thread;

  void Start() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &addr.sin_addr);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(0, listen(listener, 256));
    thread = std::thread([this] { Serve(); });
  }
  void Serve() {
    std::vector<struct pollfd> fds{{listener, POLLIN, 0}};
    while (!stop) {
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (size_t i = fds.size(); i-- > 1;) {
        if (fds[i].revents == 0) continue;
        char buf[256];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<long>(i));
        } else {
          send(fds[i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
        }
      }
      if (fds[0].revents != 0) {
        int c = accept(listener, nullptr, nullptr);
        if (c >= 0) fds.push_back({c, POLLIN, 0});
      }
    }
    for (const auto& p : fds) close(p.fd);
  }
  void Stop() {
    stop = true;
    thread.join();
  }
};

// One application thread: bursts of request and answer on its sessions,
// then idle spells long enough for their guard timers; a session the batch
// close ended is closed and opened again.
void Application(LoadedAgent* agent, const struct sockaddr_in* server, double until,
                 std::atomic<int>* reopened) {
  auto open = [&] {
    int fd = agent->socket(AF_INET, SOCK_STREAM, 0);
    agent->connect(fd, reinterpret_cast<const sockaddr*>(server), sizeof *server);
    return fd;
  };
  std::vector<int> fds;
  for (int i = 0; i < kSessionsPerThread; ++i) fds.push_back(open());
  for (int round = 0; Now() < until; ++round) {
    double burstEnd = Now() + 0.3;
    while (Now() < burstEnd) {
      for (int& fd : fds) {
        char c = 'x';
        bool alive = agent->send(fd, &c, 1, MSG_NOSIGNAL) == 1;
        struct pollfd p = {fd, POLLIN, 0};
        alive = alive && poll(&p, 1, 1000) == 1 && agent->read(fd, &c, 1) == 1;
        if (!alive) {
          agent->close(fd);
          fd = open();
          ++*reopened;
        }
      }
    }
    usleep(1300 * 1000);
  }
  for (int fd : fds) agent->close(fd);
}

TEST(EcosockGuardStress, ExpiriesBatchClosesAndTrafficNeverDeadlock) {
  signal(SIGPIPE, SIG_IGN);
  ECOSOCK_NAME_PROCESS_OR_SKIP("com.android.email");  // before any thread runs
  LoadedAgent agent;
  ASSERT_TRUE(agent.Load()) << dlerror();
  ASSERT_TRUE(vtx_test::MakeDirs("/data/data/com.android.email/cache"));
  FakeController controller;
  controller.Start();
  EchoServer echo;
  echo.Start();
  agent.close(agent.socket(AF_INET, SOCK_STREAM, 0));
  for (int i = 0; i < 300 && agent.Enabled() != 1; ++i) usleep(10000);
  ASSERT_EQ(1, agent.Enabled());

  std::atomic<int> reopened{0};
  std::atomic<int> finished{0};
  double until = Now() + 4.0;
  std::vector<std::thread> apps;
  for (int i = 0; i < kAppThreads; ++i) {
    apps.emplace_back([&] {
      Application(&agent, &echo.addr, until, &reopened);
      ++finished;
    });
  }
  // A deadlock shows as threads that never finish.
  for (int i = 0; i < 3000 && finished < kAppThreads; ++i) usleep(10000);
  if (finished < kAppThreads) {
    ADD_FAILURE() << "application threads stuck";
    _exit(1);
  }
  for (auto& t : apps) t.join();
  for (int i = 0; i < 300 && controller.removals < controller.queries; ++i) usleep(10000);
  controller.Stop();
  echo.Stop();
  EXPECT_GE(controller.queries, kAppThreads * kSessionsPerThread);
  EXPECT_GT(controller.requests, 0);
  EXPECT_GT(__atomic_load_n(agent.globalCloseCount, __ATOMIC_RELAXED), 0);
  EXPECT_GT(reopened, 0);
  // Every session the agent reported is reported gone again.
  EXPECT_EQ(controller.queries, controller.removals);
  EXPECT_EQ(1, agent.Enabled());
}

}  // namespace
