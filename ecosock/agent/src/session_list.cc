// The session list: one record per tracked TCP socket, newest first.
#include <stdlib.h>
#include <string.h>

#include "agent_log.h"
#include "agent_state.h"
#include "notify_queue.h"
#include "session_index.h"
#include "tcp_session.h"

static const char kLoopbackIp[] = "127.0.0.1";

TCPSession* findTCPSession(TCPSession* head, int fd) {
  for (TCPSession* s = head; s != nullptr; s = s->next) {
    if (s->sockfd == fd) return s;
  }
  return nullptr;
}

extern "C" {

int insertTCPSessionList(TCPSession** list, int fd) {
  TCPSession* session = static_cast<TCPSession*>(calloc(1, sizeof(TCPSession)));
  if (session == nullptr) {
    AGENT_LOGE("Error in allocating memory");
    return -1;
  }
  session->sockfd = fd;
  session->sendCount = 1;
  session->recvCount = 1;
  session->next = *list;
  *list = session;
  indexSession(session);
  beginSessionOf(fd);
  // A countdown left pending by an earlier session of the descriptor is not
  // this one's: its first guarded transfer must reach the timer handler.
  clearTimerRestartPending(fd);
  return 0;
}

int deleteTCPSessionList(TCPSession** list, int fd) {
  for (TCPSession** link = list; *link != nullptr; link = &(*link)->next) {
    TCPSession* session = *link;
    if (session->sockfd != fd) continue;
    *link = session->next;
    unindexSession(*list, session);
    free(session->domain);
    // Loopback sessions and those that never connected were never reported.
    if (session->ip != nullptr && strcmp(session->ip, kLoopbackIp) != 0) {
      notifyInternalScheduler(fd, EVT_DEREGISTER);
    }
    free(session->ip);
    free(session);
    break;
  }
  return 0;
}

int fetchGuardTimeout(TCPSession** list, int fd) {
  pthread_mutex_lock(&schedLock);
  TCPSession* session = findTCPSession(*list, fd);
  int guard = session != nullptr ? session->guardTimeout : 0;
  pthread_mutex_unlock(&schedLock);
  return guard;
}

// The head a caller passes was read without schedLock and may already be
// freed, so the walk starts at the list's head as it is under the lock.
int fetchSocketsForStateMonitor(TCPSession* /*head*/, struct pollfd* fds) {
  pthread_mutex_lock(&schedLock);
  int count = 0;
  for (TCPSession* s = tcpConnList; s != nullptr && count < kStateMonitorPollSize; s = s->next) {
    if (s->port == 0) continue;
    fds[count].fd = s->sockfd;
    fds[count].events = POLLRDHUP;
    fds[count].revents = 0;
    ++count;
  }
  pthread_mutex_unlock(&schedLock);
  return count;
}

int updateBatchClose(TCPSession* /*head*/, int fd) {
  pthread_mutex_lock(&schedLock);
  TCPSession* session = findTCPSession(tcpConnList, fd);
  // An expiry of the descriptor's earlier session: this one is not idle.
  if (expiryOutlivedSession(fd)) session = nullptr;
  int guard = 0;
  if (session != nullptr) {
    session->batchMark = 1;
    guard = session->guardTimeout;
  }
  pthread_mutex_unlock(&schedLock);
  return guard;
}

}  // extern "C"
