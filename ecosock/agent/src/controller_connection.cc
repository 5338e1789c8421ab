// Connecting to the controller daemon.
#include <errno.h>
#include <sys/un.h>

#include "agent_log.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "real_libc.h"

extern "C" {

int gcSockfd = -1;

int connectToGlobalScheduler(const char* path) {
  // Not inherited by the programs the application runs: a child holding it
  // would keep the controller from seeing this agent's end.
  int sock = realSocket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    ECOSOCK_LOGE("[%s] Error in creating UNIX domain socket, errno[%d]", __func__, errno);
    return -1;
  }
  struct sockaddr_un addr;
  socklen_t len = ecosock::buildSocketAddress(&addr, path);
  int rc = -1;
  if (len == 0) {
    errno = ENAMETOOLONG;
  } else {
    rc = realConnect(sock, reinterpret_cast<struct sockaddr*>(&addr), len);
  }
  if (rc != 0) {
    ECOSOCK_LOGE("[%s] Error in connecting ecosock Controller, errno[%d]", __func__, errno);
    realClose(sock);
    return -1;
  }
  return sock;
}

}  // extern "C"
