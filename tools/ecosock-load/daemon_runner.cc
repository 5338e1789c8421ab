#include "daemon_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "agent_connection.h"
#include "ecosock/protocol.h"

static void sleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

static bool answersQueries() {
  AgentConnection probe;
  if (!connectAgent(&probe)) return false;
  std::string line;
  bool ok = sendAll(&probe, "100 0 127.0.0.9 9 0\r\n") && readLine(&probe, &line, 1000);
  closeAgent(&probe);
  return ok;
}

pid_t startDaemon(const std::string& path) {
  mkdir("/data", 0755);
  mkdir("/data/data", 0755);
  // A socket left by an earlier daemon must not pass for this one.
  unlink(ecosock::kSocketPath);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int waited = 0; waited < 10000; waited += 50) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    if (answersQueries()) return pid;
    sleepMs(50);
  }
  stopDaemon(pid);
  return -1;
}

void stopDaemon(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}
