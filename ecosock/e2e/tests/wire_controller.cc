#include "wire_controller.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "crlf_line.h"
#include "files.h"

namespace ecosock_e2e {

static const char kSocketPath[] = "/data/data/ecosockSocket";

WireController::~WireController() {
  if (fd_ >= 0) close(fd_);
  if (listenFd_ >= 0) close(listenFd_);
}

bool WireController::Listen() {
  vtx_test::MakeDirs("/data/data");
  unlink(kSocketPath);
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, kSocketPath, sizeof kSocketPath);
  return listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
         listen(listenFd_, 4) == 0;
}

bool WireController::Accept(int timeoutMs) {
  struct pollfd p = {listenFd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  fd_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  return fd_ >= 0;
}

std::string WireController::ReadLine(int timeoutMs) {
  return vtx_test::ReadCrlfLine(fd_, &buffered_, timeoutMs);
}

bool WireController::Send(const std::string& line) {
  std::string text = line + "\r\n";
  return fd_ >= 0 &&
         send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool WireController::WaitEnd(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 10) == 1) {
      char buf[256];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }
  return false;
}

}  // namespace ecosock_e2e
