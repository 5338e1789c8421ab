// ecosock-server: HTTP keep-alive servers on loopback addresses, each closing
// a connection that stays idle for its own timeout, as web servers do. Every
// packet-carrying event is printed with its wall-clock time, so that a run can
// be replayed through a radio model.
//
// Usage: ecosock-server IP:PORT:IDLE_SECONDS[:ANSWER_DELAY_MS]...
// Prints "ready" once every address listens, then lines
//   <micros> <ip:port> <conn> accept|in <bytes>|out <bytes>|peer-fin|idle-close
// It ends on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "event_clock.h"
#include "tool_options.h"

namespace {

constexpr int kMaxEndpoints = 16;
constexpr int kMaxConnections = 256;
constexpr size_t kRequestBufferSize = 2048;
const char kResponse[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";

struct Endpoint {
  char name[32];
  int listenFd;
  int idleSeconds;
  int answerDelayMs;  // a slow server: each answer waits this long
};

struct Connection {
  int fd;  // -1: slot free
  int endpoint;
  int id;
  int64_t lastActivity;  // the idle time counts from the last request or answer
  int pendingAnswers;
  int64_t answerAt;
  size_t buffered;
  char request[kRequestBufferSize];
};

Endpoint endpoints[kMaxEndpoints];
int endpointCount;
Connection connections[kMaxConnections];
int nextConnectionId = 1;
volatile sig_atomic_t stopping;

void onStop(int) { stopping = 1; }

void event(const Connection& c, const char* what, long bytes = -1) {
  if (bytes >= 0) {
    printf("%lld %s %d %s %ld\n", static_cast<long long>(nowMicros()), endpoints[c.endpoint].name,
           c.id, what, bytes);
  } else {
    printf("%lld %s %d %s\n", static_cast<long long>(nowMicros()), endpoints[c.endpoint].name, c.id,
           what);
  }
  fflush(stdout);
}

int parseEndpoint(const char* text, Endpoint* e) {
  char ip[20];
  int port = 0, idle = 0, delay = 0;
  if (sscanf(text, "%19[0-9.]:%d:%d:%d", ip, &port, &idle, &delay) < 3 || port <= 0 ||
      port > 65535 || idle <= 0 || delay < 0 || delay > 600000) {
    return -1;
  }
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, ip, &addr.sin_addr) != 1) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 128) != 0) {
    fprintf(stderr, "ecosock-server: cannot listen on %s: %s\n", text, strerror(errno));
    if (fd >= 0) close(fd);
    return -1;
  }
  snprintf(e->name, sizeof e->name, "%s:%d", ip, port);
  e->listenFd = fd;
  e->idleSeconds = idle;
  e->answerDelayMs = delay;
  return 0;
}

void acceptOn(int endpoint) {
  int fd = accept4(endpoints[endpoint].listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  for (Connection& c : connections) {
    if (c.fd >= 0) continue;
    c.fd = fd;
    c.endpoint = endpoint;
    c.id = nextConnectionId++;
    c.lastActivity = nowMicros();
    c.pendingAnswers = 0;
    c.buffered = 0;
    event(c, "accept");
    return;
  }
  close(fd);  // full: refused as a busy server would
}

void drop(Connection* c, const char* why) {
  event(*c, why);
  close(c->fd);
  c->fd = -1;
}

void sendAnswers(Connection* c) {
  for (; c->pendingAnswers > 0; --c->pendingAnswers) {
    ssize_t sent = send(c->fd, kResponse, sizeof kResponse - 1, MSG_NOSIGNAL);
    if (sent > 0) event(*c, "out", sent);
  }
  c->lastActivity = nowMicros();
}

// One response per complete request head; the rest waits for more bytes.
void answerRequests(Connection* c) {
  for (;;) {
    char* end = static_cast<char*>(memmem(c->request, c->buffered, "\r\n\r\n", 4));
    if (end == nullptr) break;
    size_t used = static_cast<size_t>(end - c->request) + 4;
    memmove(c->request, c->request + used, c->buffered - used);
    c->buffered -= used;
    if (c->pendingAnswers++ == 0) {
      c->answerAt = nowMicros() + endpoints[c->endpoint].answerDelayMs * 1000LL;
    }
  }
  if (c->buffered == sizeof c->request) c->buffered = 0;  // no head that long: forget it
  if (c->pendingAnswers > 0 && endpoints[c->endpoint].answerDelayMs == 0) sendAnswers(c);
}

void readFrom(Connection* c) {
  ssize_t n = recv(c->fd, c->request + c->buffered, sizeof c->request - c->buffered, 0);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    drop(c, "peer-fin");
    return;
  }
  if (n < 0) return;
  event(*c, "in", n);
  c->buffered += static_cast<size_t>(n);
  c->lastActivity = nowMicros();
  answerRequests(c);
}

// Milliseconds until the earliest idle deadline or delayed answer (at most
// one second).
int nextTimeout() {
  int64_t now = nowMicros(), wait = 1000000;
  for (const Connection& c : connections) {
    if (c.fd < 0) continue;
    int64_t left = c.pendingAnswers > 0
                       ? c.answerAt - now
                       : c.lastActivity + endpoints[c.endpoint].idleSeconds * 1000000LL - now;
    if (left < wait) wait = left;
  }
  return wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
}

void answerDueAndCloseIdle() {
  int64_t now = nowMicros();
  for (Connection& c : connections) {
    if (c.fd < 0) continue;
    if (c.pendingAnswers > 0) {
      if (now >= c.answerAt) sendAnswers(&c);
    } else if (now - c.lastActivity >= endpoints[c.endpoint].idleSeconds * 1000000LL) {
      drop(&c, "idle-close");
    }
  }
}

void serve() {
  struct pollfd fds[kMaxEndpoints + kMaxConnections];
  int owner[kMaxEndpoints + kMaxConnections];
  while (!stopping) {
    int n = 0;
    for (int e = 0; e < endpointCount; ++e) {
      fds[n] = {endpoints[e].listenFd, POLLIN, 0};
      owner[n++] = -1 - e;
    }
    for (int i = 0; i < kMaxConnections; ++i) {
      if (connections[i].fd < 0) continue;
      fds[n] = {connections[i].fd, POLLIN, 0};
      owner[n++] = i;
    }
    if (poll(fds, static_cast<nfds_t>(n), nextTimeout()) > 0) {
      for (int i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        if (owner[i] < 0) {
          acceptOn(-1 - owner[i]);
        } else if (connections[owner[i]].fd == fds[i].fd) {
          readFrom(&connections[owner[i]]);
        }
      }
    }
    answerDueAndCloseIdle();
  }
}

}  // namespace

int main(int argc, char** argv) {
  char usage[160];
  snprintf(usage, sizeof usage,
           "usage: ecosock-server IP:PORT:IDLE_SECONDS[:ANSWER_DELAY_MS]... (at most %d)\n",
           kMaxEndpoints);
  tool_options::ToolArgs args = tool_options::StartToolArgs("ecosock-server", argc, argv);
  const char* endpointTexts[kMaxEndpoints];
  int count = 0;
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (count == kMaxEndpoints)
      return tool_options::RefuseToolArgs("ecosock-server", "too many servers", arg.value, usage);
    endpointTexts[count++] = arg.value;
  }
  const int verdict = tool_options::ToolArgsVerdict(args, usage);
  if (verdict >= 0) return verdict;
  if (count == 0)
    return tool_options::RefuseToolArgs("ecosock-server", "no server given", nullptr, usage);
  for (Connection& c : connections) c.fd = -1;
  for (int i = 0; i < count; ++i) {
    if (parseEndpoint(endpointTexts[i], &endpoints[endpointCount]) != 0) return 1;
    ++endpointCount;
  }
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = onStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  printf("ready\n");
  fflush(stdout);
  serve();
  return 0;
}
