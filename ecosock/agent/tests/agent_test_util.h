// Helpers shared by the agent's tests.
#ifndef ECOSOCK_AGENT_TEST_UTIL_H
#define ECOSOCK_AGENT_TEST_UTIL_H

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "agent_state.h"
#include "notify_queue.h"
#include "timeout_cache.h"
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
  while (tcpConnList != nullptr) deleteTCPSessionList(&tcpConnList, tcpConnList->sockfd);
  clearLocalTimeoutCache(&timeoutCache);
  pthread_mutex_unlock(&schedLock);
  initializeSchedulerQ();
  initializeTimerQ();
}

// Waits up to timeout_ms for done().
template <typename Pred>
bool Eventually(Pred done, int timeout_ms = 3000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (done()) return true;
    usleep(5000);
  }
  return done();
}

// The (fd, code) pairs waiting in queue, drained.
inline std::vector<std::pair<int, int>> DrainQueue(NotifyQueue* queue) {
  std::vector<std::pair<int, int>> items;
  while (queue->head != nullptr) {
    int fd = 0, code = 0;
    recvData(queue, &fd, &code);
    items.push_back({fd, code});
  }
  return items;
}

// Renames this process as an application does after its fork: the command
// line "/proc/self/cmdline" shows becomes name. name must not be longer than
// the program's path.
inline bool SetProcessName(const char* name) {
  static const size_t room = strlen(program_invocation_name);
  size_t len = strlen(name);
  if (len > room) return false;
  memset(program_invocation_name, 0, room);
  memcpy(program_invocation_name, name, len);
  return true;
}

}  // namespace ecosock_test

#endif
