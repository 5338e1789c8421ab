#include "crlf_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

namespace vtx_test {

namespace {

long ElapsedMs(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

std::string ReadCrlfLine(int fd, std::string* pending, int timeout_ms) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    size_t end = pending->find("\r\n");
    if (end != std::string::npos) {
      std::string line = pending->substr(0, end);
      pending->erase(0, end + 2);
      return line;
    }
    long left = timeout_ms - ElapsedMs(start);
    if (left <= 0 || fd < 0) return "";
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[1024];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    pending->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace vtx_test
