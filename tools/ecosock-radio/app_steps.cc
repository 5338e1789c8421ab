// Each step uses the plain libc calls an application makes, so that a
// preloaded agent sees them as it would see an application's.
#include "app_steps.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "event_clock.h"

namespace {

constexpr int kMaxConnections = 16;
int connections[kMaxConnections] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1};
const char kRequest[] = "GET / HTTP/1.1\r\nHost: ecosock\r\nConnection: keep-alive\r\n\r\n";

void report(const std::string& id, const char* what, long value = -1) {
  if (value >= 0) {
    printf("%lld %s %s %ld\n", static_cast<long long>(nowMicros()), id.c_str(), what, value);
  } else {
    printf("%lld %s %s\n", static_cast<long long>(nowMicros()), id.c_str(), what);
  }
  fflush(stdout);
}

int* slot(const std::string& id) {
  char* end = nullptr;
  long n = strtol(id.c_str(), &end, 10);
  if (*end != '\0' || n < 0 || n >= kMaxConnections) return nullptr;
  return &connections[n];
}

bool openStep(const std::string& id, const std::string& ip, const std::string& port) {
  int* fd = slot(id);
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str())));
  if (fd == nullptr || *fd >= 0 || inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1) return false;
  *fd = socket(AF_INET, SOCK_STREAM, 0);
  if (*fd < 0) return false;
  if (connect(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  report(id, "open", *fd);
  return true;
}

// The response is one head and the two bytes "ok".
bool getStep(const std::string& id) {
  int* fd = slot(id);
  if (fd == nullptr || *fd < 0) return false;
  if (write(*fd, kRequest, sizeof kRequest - 1) != static_cast<ssize_t>(sizeof kRequest - 1)) {
    return false;
  }
  report(id, "sent", static_cast<long>(sizeof kRequest - 1));
  char response[512];
  size_t got = 0;
  while (got < sizeof response - 1) {
    ssize_t n = read(*fd, response + got, sizeof response - 1 - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    response[got] = '\0';
    const char* head = strstr(response, "\r\n\r\n");
    if (head != nullptr && strlen(head + 4) >= 2) {
      report(id, "response", static_cast<long>(got));
      return true;
    }
  }
  return false;
}

// Succeeds whichever way the wait ends; what happened is reported.
bool waitCloseStep(const std::string& id, const std::string& seconds) {
  int* fd = slot(id);
  if (fd == nullptr || *fd < 0) return false;
  struct pollfd p = {*fd, POLLIN, 0};
  int ready = poll(&p, 1, atoi(seconds.c_str()) * 1000);
  if (ready <= 0) {
    report(id, "still-open");
    return true;
  }
  char byte;
  ssize_t n = read(*fd, &byte, 1);
  report(id, n == 0 ? "closed-by-server" : n < 0 ? "reset" : "unexpected-data");
  return true;
}

bool closeStep(const std::string& id) {
  int* fd = slot(id);
  if (fd == nullptr || *fd < 0) return false;
  int result = close(*fd);
  *fd = -1;
  report(id, result == 0 ? "closed" : "close-failed");
  return result == 0;
}

bool socketStep() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void sleepMicros(int64_t micros) {
  if (micros <= 0) return;
  struct timespec ts = {static_cast<time_t>(micros / 1000000),
                        static_cast<long>(micros % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void alignStep() {
  int64_t now = nowMicros();
  sleepMicros(1000000 - now % 1000000 + 100000);
}

bool forkStep() {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    report("-", "forked", getpid());
    return true;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// As Android's zygote names its children: the new name is written over the
// argument area, the rest of which is cleared, so /proc/<pid>/cmdline shows it.
bool renameStep(AppProcess* app, const std::string& name) {
  char* start = app->argv[0];
  char* last = app->argv[app->argc - 1];
  size_t area = static_cast<size_t>(last + strlen(last) + 1 - start);
  if (name.size() + 1 > area) return false;
  memset(start, 0, area);
  memcpy(start, name.c_str(), name.size());
  report("-", "renamed");
  return true;
}

}  // namespace

int runStep(AppProcess* app, const std::vector<std::string>& args, size_t at) {
  const std::string& step = args[at];
  size_t left = args.size() - at - 1;
  if (step == "open" && left >= 3) return openStep(args[at + 1], args[at + 2], args[at + 3]) ? 4 : 0;
  if (step == "get" && left >= 1) return getStep(args[at + 1]) ? 2 : 0;
  if (step == "wait-close" && left >= 2) return waitCloseStep(args[at + 1], args[at + 2]) ? 3 : 0;
  if (step == "close" && left >= 1) return closeStep(args[at + 1]) ? 2 : 0;
  if (step == "socket") return socketStep() ? 1 : 0;
  if (step == "sleep" && left >= 1) {
    sleepMicros(atoll(args[at + 1].c_str()) * 1000);
    return 2;
  }
  if (step == "align") {
    alignStep();
    return 1;
  }
  if (step == "fork") return forkStep() ? 1 : 0;
  if (step == "rename" && left >= 1) return renameStep(app, args[at + 1]) ? 2 : 0;
  return 0;
}
