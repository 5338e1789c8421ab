// The interposed socket, connect, close and getaddrinfo. Each returns what
// the real function returned, with its errno; what the agent records on the
// way never shows in the result.
#include <netdb.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent_process.h"
#include "agent_state.h"
#include "agent_threads.h"
#include "app_selection.h"
#include "call_prologue.h"
#include "dns_feed.h"
#include "libc_noexcept.h"
#include "session_index.h"
#include "session_tracking.h"
#include "socket_address.h"
#include "state_monitor_wake.h"
#include "tcp_state.h"

namespace {

bool isTcpSocket(int domain, int type) {
  return (domain == AF_INET || domain == AF_INET6) && type == SOCK_STREAM;
}

void trackSocket(int fd) {
  pthread_mutex_lock(&schedLock);
  insertTCPSessionList(&tcpConnList, fd);
  pthread_mutex_unlock(&schedLock);
}

void forgetSocket(int fd) {
  pthread_mutex_lock(&schedLock);
  deleteTCPSessionList(&tcpConnList, fd);
  pthread_mutex_unlock(&schedLock);
}

}  // namespace

extern "C" {

VTX_EXPORT int socket(int domain, int type, int protocol) LIBC_NOEXCEPT {
  auto real = realFunction(&LibcTable::socket);
  if (real == nullptr) return -1;
  // A vfork child would take its parent's agent for its own: its pid would
  // be recorded and the threads would start in it, to die at its exec.
  if (!inBorrowedMemory()) {
    if (__atomic_load_n(&isAppChecked, __ATOMIC_ACQUIRE) == 0) checkSelectedApp();
    if (!trackingOn() && __atomic_load_n(&isAppProcess, __ATOMIC_RELAXED) == 0) {
      startAgentThreads();
    }
  }
  int fd = real(domain, type, protocol);
  int savedErrno = errno;
  if (fd != -1 && trackingOn() && isTcpSocket(domain, type) && inAgentProcess()) {
    trackSocket(fd);
  }
  errno = savedErrno;
  return fd;
}

VTX_EXPORT int connect(int fd, const struct sockaddr* addr, socklen_t len) {
  auto real = realFunction(&LibcTable::connect);
  if (real == nullptr) return -1;
  int rc = real(fd, addr, len);
  int savedErrno = errno;
  unsigned char bytes[kAddressBytes];
  // After EFAULT the address cannot be read.
  bool readable = rc == 0 || savedErrno != EFAULT;
  if (readable && trackingOn() && mayBeTrackedSocket(fd) && inAgentProcess() &&
      ipv4AddressBytes(addr, len, bytes)) {
    updateIPandPort(&tcpConnList, fd, bytes);
  }
  errno = savedErrno;
  return rc;
}

VTX_EXPORT int close(int fd) {
  auto real = realFunction(&LibcTable::close);
  if (real == nullptr) return -1;
  // Only a tracked session can learn from the server's close; other
  // descriptors cost no extra system call. A vfork child closes its own
  // descriptor only: the parent's connection and session live on.
  bool tracked = trackingOn() && mayBeTrackedSocket(fd) && inAgentProcess();
  if (tracked && serverClosedFirst(fd)) updateServerTimeout(&tcpConnList, fd);
  // A poll of the state monitor holds the socket open until it ends, up to
  // its 5 s: the close would send no FIN until then. So the monitor leaves
  // its poll, and polls the socket no more, before the real close.
  if (tracked) {
    markClosing(fd);
    wakeStateMonitor();
  }
  int rc = real(fd);
  int savedErrno = errno;
  if (rc == 0 && tracked && trackingOn()) forgetSocket(fd);
  if (tracked) {
    clearClosing(fd);
    // Still open: watched again at once.
    if (rc != 0) wakeStateMonitor();
  }
  errno = savedErrno;
  return rc;
}

VTX_EXPORT int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
  auto real = realFunction(&LibcTable::getaddrinfo);
  if (real == nullptr) return -1;
  int rc = real(node, service, hints, res);
  int savedErrno = errno;
  if (rc == 0 && node != nullptr && res != nullptr && trackingOn() && inAgentProcess()) {
    feedDnsCache(node, *res);
  }
  errno = savedErrno;
  return rc;
}

}  // extern "C"
