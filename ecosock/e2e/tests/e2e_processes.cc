#include "e2e_processes.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <sstream>

#include "crlf_line.h"
#include "files.h"

namespace ecosock_e2e {

namespace {

const char kSocketPath[] = "/data/data/ecosockSocket";

// How a program of this build is started: through the emulator when the
// build is for the target ABI. The agent (and what comes after it) goes to
// the application only.
std::string AppCommand(const std::string& program, const std::string& name,
                       const std::vector<std::string>& steps, const std::string& preload,
                       const std::vector<std::string>& settings) {
  std::string command;
  // A sanitizer runtime must come first among the libraries; the test's
  // own build decides whether the agent and the application carry one.
  command += "ASAN_OPTIONS=verify_asan_link_order=0 ";
  std::string emulator = VTX_TEST_EMULATOR;
  if (emulator.empty()) {
    for (const std::string& setting : settings) command += setting + " ";
    if (!preload.empty()) command += "LD_PRELOAD='" + preload + "' ";
    command += "exec -a " + name + " " + program;
  } else {
    command += "exec " + emulator + " -0 " + name;
    for (const std::string& setting : settings) command += " -E " + setting;
    if (!preload.empty()) command += " -E LD_PRELOAD='" + preload + "'";
    command += " " + program;
  }
  for (const std::string& step : steps) command += " " + step;
  return command;
}

// Only the sleeps count towards the timeout, so a slow check makes the wait longer. The check
// after the loop covers the last sleep, and gives one look even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (done()) return true;
    SleepMs(10);
  }
  return done();
}

// Matches the start of the text, so "read" also finds "read 5". 0 can stand for not found because
// EventsOf drops times that small.
int64_t FirstEvent(const std::vector<Event>& events, const std::string& who,
                   const std::string& what) {
  for (const Event& e : events) {
    if (e.who == who && e.what.compare(0, what.size(), what) == 0) return e.at;
  }
  return 0;
}

}  // namespace

int64_t NowMicros() {
  // The wall clock is shared by all processes, so times taken here can be compared with times they
  // print from the same clock.
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool Emulated() { return VTX_TEST_EMULATOR[0] != '\0'; }

void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::vector<Event> EventsOf(const std::string& output) {
  std::vector<Event> events;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    long long at = 0;
    char who[64];
    int used = 0;
    // Log lines of the agent and the sanitizers do not start with a number.
    if (sscanf(line.c_str(), "%lld %63s %n", &at, who, &used) < 2 || at < 1000000000000000LL) {
      continue;
    }
    events.push_back({at, who, line.substr(static_cast<size_t>(used))});
  }
  return events;
}

bool App::Start(const std::string& name, const std::vector<std::string>& steps, bool preload) {
  return StartProgram(ECOSOCK_APP_BIN, name, steps, preload ? ECOSOCK_SO : "");
}

bool App::StartAs(uid_t uid, const std::string& name, const std::vector<std::string>& steps) {
  const std::string id = std::to_string(uid);
  return process_.Start("/usr/bin/setpriv",
                        {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/bin/bash", "-c",
                         AppCommand(ECOSOCK_APP_BIN, name, steps, ECOSOCK_SO, {})});
}

bool App::StartProgram(const std::string& program, const std::string& name,
                       const std::vector<std::string>& args, const std::string& preload,
                       const std::vector<std::string>& settings) {
  return process_.Start("/bin/bash", {"-c", AppCommand(program, name, args, preload, settings)});
}

int64_t App::WaitFor(const std::string& who, const std::string& what, int timeoutMs) {
  int64_t at = 0;
  // The result travels out through the captured variable, which stays 0 if the event has not come
  // by the timeout.
  process_.WaitForOutput(
      [&](const std::string& output) { return (at = FirstEvent(EventsOf(output), who, what)) != 0; },
      timeoutMs);
  return at;
}

bool App::WaitForText(const std::string& text, int timeoutMs) {
  return process_.WaitForOutput(
      [&](const std::string& output) { return output.find(text) != std::string::npos; },
      timeoutMs);
}

bool Servers::Start(const std::vector<std::string>& endpoints) {
  if (!process_.Start(ECOSOCK_SERVER_BIN, endpoints)) return false;
  // Returning only after this line lets a caller connect to the endpoints straight away.
  return process_.WaitForOutput(
      [](const std::string& output) { return output.find("ready\n") != std::string::npos; },
      kWaitMs);
}

std::vector<Event> Servers::EventsOf(const std::string& endpoint) const {
  std::vector<Event> mine;
  for (Event e : ecosock_e2e::EventsOf(process_.Output())) {
    if (e.who != endpoint) continue;
    // The connection number goes: each endpoint serves one connection here.
    size_t space = e.what.find(' ');
    // "3 read 5" becomes "read 5"; text without a space is taken as a bare number and becomes
    // empty.
    e.what = space == std::string::npos ? "" : e.what.substr(space + 1);
    mine.push_back(e);
  }
  return mine;
}

int64_t Servers::WaitFor(const std::string& endpoint, const std::string& what, int timeoutMs) {
  int64_t at = 0;
  // The search runs on the stripped events, so the text to wait for must not include the
  // connection number.
  WaitUntil([&] { return (at = FirstEvent(EventsOf(endpoint), endpoint, what)) != 0; }, timeoutMs);
  return at;
}

static int ConnectToController() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The size of the array includes its terminating null byte.
  memcpy(addr.sun_path, kSocketPath, sizeof kSocketPath);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// An empty result means no connection, an incomplete send, no answer in time or none asked for;
// callers cannot tell these apart. MSG_NOSIGNAL turns a peer that has gone into a failed send
// instead of a SIGPIPE that would end the test.
std::string AskController(const std::string& line, bool expectAnswer) {
  int fd = ConnectToController();
  if (fd < 0) return "";
  std::string text = line + "\r\n", pending, answer;
  if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) &&
      expectAnswer) {
    answer = vtx_test::ReadCrlfLine(fd, &pending, kWaitMs);
  }
  close(fd);
  return answer;
}

bool TeachController(const std::string& host, int port, int timeout) {
  const std::string endpoint = " " + host + " " + std::to_string(port) + " ";
  AskController("200 0" + endpoint + std::to_string(timeout), false);
  const std::string learnt = "100 0" + endpoint + std::to_string(timeout);
  return WaitUntil([&] { return AskController("100 0" + endpoint + "0") == learnt; }, kWaitMs);
}

bool StartController(vtx_test::DaemonProcess* daemon) {
  vtx_test::MakeDirs("/data/data");
  if (!daemon->Start(ECOSOCKD_BIN)) return false;
  // A started process may not be listening yet, so a query is repeated until it is answered. A
  // fresh controller knows no timeout for this endpoint and echoes the line with its 0.
  return WaitUntil([] { return AskController("100 0 127.0.0.9 9 0") == "100 0 127.0.0.9 9 0"; },
                   kWaitMs);
}

void InstallApp(const std::string& name) { vtx_test::MakeDirs("/data/data/" + name + "/cache"); }

void InstallAppAs(const std::string& name, uid_t uid, bool listed) {
  InstallApp(name);
  for (const std::string& dir : {"/data/data/" + name, "/data/data/" + name + "/cache"}) {
    if (chown(dir.c_str(), uid, uid) != 0) perror(dir.c_str());
  }
  if (!listed) return;
  const std::string list = "/data/system/packages.list";
  vtx_test::WriteFile(list, vtx_test::ReadFileOr(list) + name + " " + std::to_string(uid) +
                                " 0 /data/user/0/" + name + " default:targetSdkVersion=28 3003\n");
}

std::string CacheFileOf(const std::string& name) {
  return "/data/data/" + name + "/cache/localCache.txt";
}

double CpuSeconds(pid_t pid) {
  std::string stat = vtx_test::ReadFileOr("/proc/" + std::to_string(pid) + "/stat");
  // The name stands in parentheses and may itself contain spaces or parentheses, so fields are
  // counted from the last closing one.
  size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  // Fields after the name: state is the 3rd, utime and stime the 14th and 15th.
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = strtoull(field.c_str(), nullptr, 10);
  }
  // Both times are in clock ticks: at 100 ticks a second, 150 user and 100 system ticks give 2.5
  // seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ThreadCount(pid_t pid) {
  std::string status = vtx_test::ReadFileOr("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("Threads:");
  // Skips the 8 characters of the label; atoi passes over the blank space before the number.
  return at == std::string::npos ? -1 : atoi(status.c_str() + at + 8);
}

}  // namespace ecosock_e2e
