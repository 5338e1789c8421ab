#include "reference_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "ecosock/protocol.h"

static std::thread server;

static void serve(int listenFd, const std::atomic<bool>* stop) {
  std::vector<struct pollfd> fds = {{listenFd, POLLIN, 0}};
  char buf[ecosock::kControllerReadSize];
  while (!stop->load(std::memory_order_relaxed)) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (size_t i = fds.size(); i-- > 1;) {
      if (fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        // The load's queries are whole lines; echoing them is an answer of
        // the same length.
        if (write(fds[i].fd, buf, static_cast<size_t>(n)) < 0) n = 0;
      }
      if (n == 0) {
        close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<long>(i));
      }
    }
    if (fds[0].revents & POLLIN) {
      int fd = accept(listenFd, nullptr, nullptr);
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
  }
  for (size_t i = 1; i < fds.size(); ++i) close(fds[i].fd);
  close(listenFd);
}

bool startReferenceServer(const std::atomic<bool>* stop) {
  mkdir("/data", 0755);
  mkdir("/data/data", 0755);
  unlink(ecosock::kSocketPath);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un addr;
  socklen_t length = ecosock::buildControllerAddress(&addr);
  if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr*>(&addr), length) != 0 ||
      listen(fd, ecosock::kListenBacklog) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  server = std::thread(serve, fd, stop);
  return true;
}

void stopReferenceServer() {
  if (server.joinable()) server.join();
}
