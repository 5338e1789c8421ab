// Helpers shared by the agent's tests.
#ifndef ECOSOCK_AGENT_TEST_UTIL_H
#define ECOSOCK_AGENT_TEST_UTIL_H

#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <string.h>

#include "agent_state.h"
#include "notify_queue.h"
#include "tcp_session.h"

namespace ecosock_test {

// Adds a session as connect would leave it; ip may be null.
inline TCPSession* AddSession(int fd, const char* ip, int port) {
  pthread_mutex_lock(&schedLock);
  insertTCPSessionList(&tcpConnList, fd);
  TCPSession* session = tcpConnList;
  session->ip = ip != nullptr ? strdup(ip) : nullptr;
  session->port = static_cast<uint16_t>(port);
  pthread_mutex_unlock(&schedLock);
  return session;
}

inline void ReadyQueues() {
  initializeSchedulerQ();
  initializeTimerQ();
  sem_init(&schQdata.semaphore, 0, 0);
  sem_init(&timerQdata.semaphore, 0, 0);
}

// Frees every session and queued item, so leak checking sees none.
inline void ClearAgentState() {
  pthread_mutex_lock(&schedLock);
  while (tcpConnList != nullptr) {
    TCPSession* session = tcpConnList;
    tcpConnList = session->next;
    free(session->ip);
    free(session->domain);
    free(session);
  }
  pthread_mutex_unlock(&schedLock);
  initializeSchedulerQ();
  initializeTimerQ();
}

}  // namespace ecosock_test

#endif
