// The controller interface thread: holds the connection to the controller
// and acts on its messages.
#include <errno.h>
#include <poll.h>

#include "agent_log.h"
#include "agent_threads.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"

namespace {

// false when the connection is over for this thread: the controller ended
// it, or reading keeps failing for good.
bool serveOnce(int sock) {
  // poll, not select: the descriptor may be above FD_SETSIZE in an
  // application with many files open.
  struct pollfd pfd = {sock, POLLIN, 0};
  if (poll(&pfd, 1, -1) < 0) return errno == EINTR;
  if (__atomic_load_n(&gcSockfd, __ATOMIC_ACQUIRE) == -1) return true;
  int rc = processGlobalSchedulerResponse(sock);
  if (rc == kControllerEndOfStream) return false;
  return rc == 0 || errno == EINTR || errno == EAGAIN;
}

}  // namespace

void* globalControllerInterface(void*) {
  if (!claimThread(&globalContrID)) return nullptr;
  int sock = connectToGlobalScheduler(ecosock::kSocketPath);
  if (sock < 0) {
    ECOSOCK_LOGE("[%s] Local agent Unable to connect to the Global Scheduler",
                 "globalControllerInterface");
    __atomic_store_n(&gcSockfd, -1, __ATOMIC_RELEASE);
    return nullptr;
  }
  __atomic_store_n(&gcSockfd, sock, __ATOMIC_RELEASE);
  // At the end of the stream the socket stays readable: the thread stops and
  // leaves the connection to the write side, whose failure takes the agent
  // off-hook.
  while (serveOnce(sock)) {
  }
  return nullptr;
}
