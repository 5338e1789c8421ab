#include "agent_connection.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "ecosock/protocol.h"

bool connectAgent(AgentConnection* agent) {
  agent->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (agent->fd < 0) return false;
  struct sockaddr_un addr;
  socklen_t length = ecosock::buildControllerAddress(&addr);
  if (connect(agent->fd, reinterpret_cast<struct sockaddr*>(&addr), length) != 0) {
    closeAgent(agent);
    return false;
  }
  return true;
}

bool sendAll(AgentConnection* agent, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(agent->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

static long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

bool readLine(AgentConnection* agent, std::string* line, int timeoutMs) {
  long deadline = nowMs() + timeoutMs;
  for (;;) {
    size_t end = agent->buffered.find("\r\n");
    if (end != std::string::npos) {
      *line = agent->buffered.substr(0, end);
      agent->buffered.erase(0, end + 2);
      return true;
    }
    long left = deadline - nowMs();
    if (left <= 0) return false;
    struct pollfd p = {agent->fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buf[1024];
    ssize_t n = recv(agent->fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    agent->buffered.append(buf, static_cast<size_t>(n));
  }
}

void closeAgent(AgentConnection* agent) {
  if (agent->fd >= 0) close(agent->fd);
  agent->fd = -1;
  agent->buffered.clear();
}
