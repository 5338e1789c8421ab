// The interposed receive and send functions. Each returns what the real
// function returned, with its errno; a transfer on a tracked socket updates
// its session.
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "call_prologue.h"
#include "session_index.h"
#include "session_tracking.h"

namespace {

// Receives count when they brought data, sends when they did not fail.
// updateTimestamp keeps errno itself, so an untracked descriptor costs no
// more than these tests. A vfork child's transfer on an inherited descriptor
// is traffic of the same connection and counts as such.
template <typename Result>
Result recorded(int fd, Result result, int direction) {
  bool counts = direction == kDirectionSend ? result != -1 : result != -1 && result != 0;
  if (counts && trackingOn() && mayBeTrackedSocket(fd)) {
    updateTimestamp(&tcpConnList, fd, direction);
  }
  return result;
}

}  // namespace

extern "C" {

VTX_EXPORT ssize_t read(int fd, void* buf, size_t count) {
  auto real = realFunction(&LibcTable::read);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, count), kDirectionReceive);
}

VTX_EXPORT ssize_t recv(int fd, void* buf, size_t len, int flags) {
  auto real = realFunction(&LibcTable::recv);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, len, flags), kDirectionReceive);
}

VTX_EXPORT ssize_t readv(int fd, const struct iovec* iov, int iovcnt) {
  auto real = realFunction(&LibcTable::readv);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, iov, iovcnt), kDirectionReceive);
}

VTX_EXPORT ssize_t recvfrom(int fd, void* buf, size_t len, int flags, struct sockaddr* src,
                            socklen_t* srcLen) {
  auto real = realFunction(&LibcTable::recvfrom);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, len, flags, src, srcLen), kDirectionReceive);
}

VTX_EXPORT ssize_t write(int fd, const void* buf, size_t count) {
  auto real = realFunction(&LibcTable::write);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, count), kDirectionSend);
}

VTX_EXPORT ssize_t send(int fd, const void* buf, size_t len, int flags) {
  auto real = realFunction(&LibcTable::send);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, len, flags), kDirectionSend);
}

VTX_EXPORT ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
  auto real = realFunction(&LibcTable::writev);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, iov, iovcnt), kDirectionSend);
}

VTX_EXPORT ssize_t sendto(int fd, const void* buf, size_t len, int flags,
                          const struct sockaddr* dest, socklen_t destLen) {
  auto real = realFunction(&LibcTable::sendto);
  if (real == nullptr) return -1;
  return recorded(fd, real(fd, buf, len, flags, dest, destLen), kDirectionSend);
}

}  // extern "C"
