// The programs of an end-to-end run: applications with the agent preloaded,
// the servers they talk to, and a protocol client of the controller.
#ifndef ECOSOCK_E2E_TESTS_E2E_PROCESSES_H
#define ECOSOCK_E2E_TESTS_E2E_PROCESSES_H

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "daemon_process.h"

namespace ecosock_e2e {

// Generous: under qemu or a sanitizer everything is many times slower.
constexpr int kWaitMs = 20000;

// One "<micros> <who> <event...>" line of an application or server.
struct Event {
  int64_t at;
  std::string who;    // an application's connection ID, or a server's ip:port
  std::string what;   // the rest of the line
};

std::vector<Event> EventsOf(const std::string& output);

// An ecosock-app process: argv[0] is the application's name, the agent is
// preloaded unless preload is false.
class App {
 public:
  bool Start(const std::string& name, const std::vector<std::string>& steps, bool preload = true);
  // As Start, running as uid (gid the same, no groups), as the platform
  // runs an application.
  bool StartAs(uid_t uid, const std::string& name, const std::vector<std::string>& steps);
  // Another program in an application's place; preload: the libraries to
  // preload, separated by colons ("" for none), and the environment
  // settings ("NAME=VALUE") given.
  bool StartProgram(const std::string& program, const std::string& name,
                    const std::vector<std::string>& args, const std::string& preload,
                    const std::vector<std::string>& settings = {});
  // The time of the first event of who whose text begins with what; 0 when
  // none came within timeoutMs.
  int64_t WaitFor(const std::string& who, const std::string& what, int timeoutMs = kWaitMs);
  // True once the output holds text; false at the limit or when it ended.
  bool WaitForText(const std::string& text, int timeoutMs = kWaitMs);
  int WaitExit(int timeoutMs = kWaitMs) { return process_.WaitExit(timeoutMs); }
  pid_t pid() const { return process_.pid(); }
  std::string Output() const { return process_.Output(); }
  void Kill() { process_.Kill(); }

 private:
  vtx_test::DaemonProcess process_;
};

// ecosock-server with "ip:port:idleSeconds" endpoints; returns once ready.
class Servers {
 public:
  bool Start(const std::vector<std::string>& endpoints);
  // Connection events of one endpoint, in order, without the connection
  // number ("out 64", "peer-fin").
  std::vector<Event> EventsOf(const std::string& endpoint) const;
  int64_t WaitFor(const std::string& endpoint, const std::string& what, int timeoutMs = kWaitMs);
  std::string Output() const { return process_.Output(); }
  ~Servers() { process_.Kill(); }

 private:
  vtx_test::DaemonProcess process_;
};

// Starts ecosockd and returns once its socket answers.
bool StartController(vtx_test::DaemonProcess* daemon);
// Sends one line to the controller on a connection of its own and returns
// the answer line ("" when none is expected or none came).
std::string AskController(const std::string& line, bool expectAnswer = true);
// Reports a learnt timeout (seconds) for host:port as an agent does, and waits
// until the controller's answers carry it: the report and the queries travel
// on connections of their own, which the controller may serve in any order.
bool TeachController(const std::string& host, int port, int timeout);

// The application's own directory, which Android creates at installation.
void InstallApp(const std::string& name);
// The same for an application that runs as uid, which owns its directory;
// when listed, the platform's package list gets its line.
void InstallAppAs(const std::string& name, uid_t uid, bool listed = true);
std::string CacheFileOf(const std::string& name);

// CPU seconds (user and system) the process used so far; -1 when unknown.
double CpuSeconds(pid_t pid);
int ThreadCount(pid_t pid);
int64_t NowMicros();
// The programs run under an emulator (the target ABI's build).
bool Emulated();
void SleepMs(int ms);

}  // namespace ecosock_e2e

#endif  // ECOSOCK_E2E_TESTS_E2E_PROCESSES_H
