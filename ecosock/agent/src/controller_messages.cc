// Messages the agent sends to the controller, and Off-Hooking.
#include <errno.h>
#include <pthread.h>
#include <stdio.h>

#include "agent_log.h"
#include "agent_state.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "pending_reports.h"
#include "real_libc.h"

namespace {

void countSent(ssize_t bytes) {
  __atomic_fetch_add(&noOfRequest, 1, __ATOMIC_RELAXED);
  __atomic_fetch_add(&totalSentBytes, static_cast<unsigned long>(bytes), __ATOMIC_RELAXED);
}

// One write per message. MSG_NOSIGNAL: the agent lives inside an application
// whose SIGPIPE handling is not its own, so a closed controller must yield
// EPIPE instead of a signal.
ssize_t sendMessage(int sock, const char* text, int length) {
  ssize_t sent = realSend(sock, text, static_cast<size_t>(length), MSG_NOSIGNAL);
  if (sent >= 1) countSent(sent);
  return sent;
}

struct Endpoint {
  char ip[ecosock::kIpFieldSize];
  int port;
  int serverTimeout;
};

// A 200 for a learnt server close takes what was kept for it, since its
// session is usually gone by now.
bool copyEndpoint(int connId, int code, Endpoint* out) {
  pthread_mutex_lock(&schedLock);
  if (code == ecosock::kMsgUpdateTimeout &&
      takePendingReport(connId, out->ip, sizeof out->ip, &out->port, &out->serverTimeout)) {
    pthread_mutex_unlock(&schedLock);
    return true;
  }
  TCPSession* session = findTCPSession(tcpConnList, connId);
  bool found = session != nullptr && session->ip != nullptr;
  if (found) {
    snprintf(out->ip, sizeof out->ip, "%s", session->ip);
    out->port = session->port;
    out->serverTimeout = session->serverTimeout;
  }
  pthread_mutex_unlock(&schedLock);
  return found;
}

// 100 and 200: the session is copied under schedLock, which is released
// before the write.
int sendEndpointMessage(const char* op, const int* gcSock, int connId, int code) {
  if (gcSock == nullptr || *gcSock < 0) return -1;
  Endpoint endpoint;
  if (!copyEndpoint(connId, code, &endpoint)) return -1;
  int timeout = code == ecosock::kMsgUpdateTimeout ? endpoint.serverTimeout : 0;
  char text[ecosock::kMessageSize];
  int length = ecosock::formatEndpointMessage(text, sizeof text, code, connId, endpoint.ip,
                                              endpoint.port, timeout);
  if (length <= 0) return -1;
  if (sendMessage(*gcSock, text, length) >= 1) return 0;
  int err = errno;
  ECOSOCK_LOGE("[%s] write failed for socket[%d], errno[%d]", op, *gcSock, err);
  if (err == EBADF || err == EPIPE) {
    ECOSOCK_LOGE("[%s] Local agent unable to connect to the Global Scheduler, Off-Hooking", op);
    __atomic_store_n(&enableECOSOCK, 0, __ATOMIC_RELAXED);
  }
  return -1;
}

// 300 and 500 never take the agent off-hook.
int sendPlainMessage(const char* op, int gcSock, const char* text, int length) {
  if (length <= 0) return -1;
  if (sendMessage(gcSock, text, length) >= 1) return 0;
  ECOSOCK_LOGE("[%s] write to socket[%d] failed, errno[%d]", op, gcSock, errno);
  return -1;
}

}  // namespace

extern "C" {

int noOfRequest = 0;
int noOfResponse = 0;
unsigned long totalSentBytes = 0;
unsigned long totalRecvdBytes = 0;

int queryTimeout(int* gcSock, int connId) {
  return sendEndpointMessage(__func__, gcSock, connId, ecosock::kMsgQueryTimeout);
}

int updateTimeout(int* gcSock, int connId) {
  return sendEndpointMessage(__func__, gcSock, connId, ecosock::kMsgUpdateTimeout);
}

int registerBatchClose(int gcSock, int interArrivalTime) {
  char text[ecosock::kMessageSize];
  int length = ecosock::formatRegisterBatchClose(text, sizeof text, interArrivalTime, pid);
  return sendPlainMessage(__func__, gcSock, text, length);
}

int deregisterConnection(int gcSock, int connId) {
  char text[ecosock::kMessageSize];
  int length = ecosock::formatDeregisterConnection(text, sizeof text, connId, pid);
  return sendPlainMessage(__func__, gcSock, text, length);
}

}  // extern "C"
