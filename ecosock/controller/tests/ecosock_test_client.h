// The real ecosockd in a test's sandbox, and agents that talk to it over the
// protocol socket the way libecosock does.
#ifndef ECOSOCK_CONTROLLER_TESTS_ECOSOCK_TEST_CLIENT_H
#define ECOSOCK_CONTROLLER_TESTS_ECOSOCK_TEST_CLIENT_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "daemon_process.h"

namespace ecosock_test {

// Generous waits: under qemu or a sanitizer the daemon is many times slower.
constexpr int kReplyTimeoutMs = 10000;

class Daemon {
 public:
  // Starts ecosockd and returns once it answers a query.
  bool Start();
  void Kill() { process_.Kill(); }
  bool Alive() { return process_.Alive(); }
  pid_t pid() const { return process_.pid(); }

  // Everything the daemon printed so far (its log and any sanitizer report).
  std::string Output() { return process_.Output(); }
  // The texts of its "ecosock_GC" log lines, in order.
  std::vector<std::string> LogTexts();
  // Waits until the log holds text (exactly, as one line).
  bool WaitForLog(const std::string& text, int timeoutMs = kReplyTimeoutMs);
  // Waits for the log to grow past count lines (its output is read by a
  // thread of this process, so it may lag behind the answers).
  bool LoggedMoreThan(size_t count, int timeoutMs = kReplyTimeoutMs);
  int OpenDescriptors();

 private:
  vtx_test::DaemonProcess process_;
};

class Agent {
 public:
  Agent() = default;
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  bool Connect();
  // Connects from a child process running as uid (gid the same, no groups),
  // which hands the socket back: the daemon sees that uid as its peer, and
  // peerPid() as the peer's pid.
  bool ConnectAs(uid_t uid);
  pid_t peerPid() const { return peerPid_; }
  bool Send(const std::string& bytes);
  // The next CR LF line (without CR LF), or "" after timeoutMs or at close.
  std::string ReadLine(int timeoutMs = kReplyTimeoutMs);
  // Asks for a timeout with connId 0, which neither records nor flushes, and
  // returns the next line: the answer unless something was sent before it.
  std::string Probe();
  // The descriptor the daemon knows this agent by, learnt from its log.
  int AppId(Daemon* daemon);
  void Close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  pid_t peerPid_ = 0;
  std::string buffered_;
};

constexpr const char* kProbeAnswer = "100 0 127.0.0.9 9 0";

// Writes the platform's package list whole under a new name and renames it
// into place, as the package manager does.
bool WritePackageList(const std::string& text);

// The texts of the "ecosock_GC" lines in a daemon's output.
std::vector<std::string> LogTextsOf(const std::string& output);

// Seconds since the epoch, as the daemon counts them.
int NowSeconds();
void SleepUntilSecond(int second);

}  // namespace ecosock_test

#endif
