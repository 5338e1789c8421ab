// Steps of a process that forks, vforks and runs programs while the agent
// starts or works in it.
#include "phone_steps.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "phone_app_support.h"

namespace phone_app {

namespace {
// The server port of the vfork steps, which the tests know.
constexpr int kVforkPort = 7005;
}  // namespace

// Children forked while four threads call socket in a loop each call socket
// once and end.
int ForkStorm(int children) {
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      ++running;
      while (!stop.load()) close(socket(AF_INET, SOCK_STREAM, 0));
    });
  }
  // The forks begin once every thread runs, so they meet the threads' first
  // socket calls (the agent's start) rather than the threads' creation,
  // which under a sanitizer holds its allocator's locks.
  WaitUntil([&] { return running.load() == 4; });
  int hung = 0, failed = 0, forked = 0;
  for (; forked < children; ++forked) {
    pid_t child = fork();
    if (child == 0) _exit(socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1);
    int status = 0;
    if (child < 0) {
      ++failed;
    } else if (!Reaped(child, 5000, &status)) {
      ++hung;
      break;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failed;
    }
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  Report("children " + std::to_string(forked) + " hung " + std::to_string(hung) + " failed " +
         std::to_string(failed));
  return 0;
}

// Runs a program that outlives the application, which then ends.
int ExecChild() {
  if (!StartAgent(true)) return 1;
  pid_t child = fork();
  if (child == 0) {
    // The program keeps no pipe of the test open, only what it inherits.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  Report("program " + std::to_string(child));
  return 0;
}

// A vfork child closes the parent's tracked socket, then ends or runs a
// program; the parent's session must outlive it.
int VforkClose(bool runProgram) {
  if (!StartAgent(true)) return 1;
  int fd = OpenLive("127.0.0.5", kVforkPort);
  Report("open " + std::to_string(fd));
  if (!WaitUntil([&] { return SchedulerQueueSize() == 0; })) return 1;
  pid_t child = vfork();
  if (child == 0) {
    close(fd);
    if (runProgram) execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || !Reaped(child, kWaitMs, &status)) return 1;
  Report(FindSession(fd) ? "session kept" : "session lost");
  SleepMs(300);
  Report("closing");
  close(fd);
  // The report of the removal goes out from the agent's thread.
  WaitUntil([] { return SchedulerQueueSize() == 0; });
  SleepMs(300);
  return 0;
}

// The first socket call of the process comes from a vfork child: the agent
// must start in the application itself afterwards, as its own.
int VforkFirstSocket() {
  pid_t child = vfork();
  if (child == 0) {
    close(socket(AF_INET, SOCK_STREAM, 0));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || !Reaped(child, kWaitMs, &status)) return 1;
  close(socket(AF_INET, SOCK_STREAM, 0));
  bool tracking = WaitUntil([] { return LoadInt("enableECOSOCK") == 1; }, 5000);
  Report(std::string("agent ") + (tracking ? "tracking" : "not-tracking") + " pid " +
         std::to_string(LoadInt("pid")));
  int fd = OpenLive("127.0.0.13", 7013);
  Report(FindSession(fd) ? "session tracked" : "session untracked");
  return 0;
}

// A library whose constructor forks while another thread makes the
// process's first socket call.
int ForkInConstructor(const char* library) {
  // A hang must end the run, not stall it.
  alarm(15);
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  Report(handle != nullptr ? "loaded" : std::string("not-loaded ") + dlerror());
  return handle != nullptr ? 0 : 1;
}

}  // namespace phone_app
