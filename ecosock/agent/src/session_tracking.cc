// Recording a session's server address and its traffic.
#include "session_tracking.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>

#include "agent_log.h"
#include "agent_state.h"
#include "dns_cache.h"
#include "ecosock/protocol.h"
#include "notify_queue.h"
#include "session_index.h"
#include "timeout_cache.h"

namespace {

const char kLoopbackIp[] = "127.0.0.1";

double secondsBetween(const struct timeval& later, const struct timeval& earlier) {
  return static_cast<double>(later.tv_sec - earlier.tv_sec) +
         static_cast<double>(later.tv_usec - earlier.tv_usec) / 1e6;
}

bool isLoopback(const char* ip) { return ip != nullptr && strcmp(ip, kLoopbackIp) == 0; }

// domain, and whether servers of that name are known to close idle
// connections.
void nameSession(TCPSession* session) {
  DNSCacheEntry* dns = getDomainName(dnsCache, session->ip);
  if (dns != nullptr && dns->domainName != nullptr) {
    session->domain = strdup(dns->domainName);
    int flag = 0;
    isServerInitiatedClose(timeoutCache, dns->domainName, &flag);
    if (flag == 1) session->serverInitiated = 1;
  } else {
    session->domain = strdup(session->ip);
  }
}

void noteReconnect(TCPSession* session, TimeoutCacheEntry* entry) {
  if (entry == nullptr || entry->lastCloseTime == 0) return;
  entry->reconnectGap = nowSeconds() - entry->lastCloseTime;
  if (entry->reconnectGap < kQuickReconnectGap) {
    session->quickReconnect = 1;
    session->prevLifetime = entry->batchCloseCount > 1 ? kRepeatedBatchLifetime : entry->lifetime;
  } else {
    entry->batchCloseCount = 0;
  }
}

void takeEndpoint(TCPSession* session, int fd) {
  char key[ecosock::kAgentKeySize];
  ecosock::formatEndpointKey(key, sizeof key, session->ip, session->port);
  nameSession(session);
  TimeoutCacheEntry* entry = findFromLocalTimeoutCache(&timeoutCache, key);
  if (entry != nullptr && entry->timeout != 0) {
    session->serverTimeout = entry->timeout;
    session->serverInitiated = 1;
    notifyInternalScheduler(fd, EVT_UPDATE_TIMEOUT);
  } else {
    notifyInternalScheduler(fd, EVT_QUERY_TIMEOUT);
  }
  gettimeofday(&session->connectTime, nullptr);
  noteReconnect(session, entry);
}

// One measured gap, in the statistics of one direction.
void addGap(double gap, double* last, double* sum, double* mean, double* deviation, int* count) {
  *last = gap;
  *sum += gap;
  *mean = *sum / *count;
  *deviation = fabs(*mean - gap);
  *count += 1;
}

void recordTransfer(TCPSession* s, int direction) {
  if (direction == kDirectionSend) {
    gettimeofday(&s->lastSendTime, nullptr);
    if (s->lastRecvTime.tv_sec != 0) {
      addGap(secondsBetween(s->lastSendTime, s->lastRecvTime), &s->lastSendGap, &s->sendGapSum,
             &s->meanSendGap, &s->sendDeviation, &s->sendCount);
    }
  } else {
    gettimeofday(&s->lastRecvTime, nullptr);
    if (s->lastSendTime.tv_sec != 0) {
      addGap(secondsBetween(s->lastRecvTime, s->lastSendTime), &s->lastRecvGap, &s->recvGapSum,
             &s->meanRecvGap, &s->recvDeviation, &s->recvCount);
    }
  }
}

bool mayBeGuarded(const TCPSession* s) {
  if (s->serverTimeout == 0 && s->serverInitiated == 0) return false;
  if (s->quickReconnect == 1 && s->prevLifetime > 3600) return false;
  if (s->serverTimeout > kGuardedServerTimeoutMax) return false;
  return !isLoopback(s->ip);
}

// The guard timeout only grows, and stays below the server's timeout.
void raiseGuardTimeout(TCPSession* s) {
  int g = static_cast<int>(ceil(s->meanSendGap + s->sendDeviation + s->meanRecvGap +
                                s->recvDeviation));
  if (g > s->guardTimeout && g < s->serverTimeout) {
    s->guardTimeout = g;
  } else if (s->guardTimeout == 0 && (s->sendCount > 1 || s->recvCount > 1)) {
    s->guardTimeout = 1;
  }
}

// Restarts the idle countdown. While the session's timer is armed this is
// only the noted time: the timer handler, when the timer fires, arms it again
// for the rest. So the application's thread posts (and wakes the handler)
// once per countdown, not at every transfer.
void restartGuardTimer(TCPSession* s) {
  s->batchMark = 0;
  noteGuardRestart(s->sockfd, guardClockMs());
  if (markTimerRestartPending(s->sockfd)) notifyTimerHandler(s->sockfd, EVT_START_TIMER);
}

bool isSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

TCPSession* sessionOf(TCPSession** list, int fd) {
  return list == &tcpConnList ? indexedSession(*list, fd) : findTCPSession(*list, fd);
}

int nowSeconds() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<int>(now.tv_sec);
}

long long guardClockMs() {
  // The coarse clock, a few milliseconds fine, is read from memory: it keeps
  // the cost of a tracked transfer where it was with the wall clock alone.
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" {

int updateIPandPort(TCPSession** list, int fd, const unsigned char* addr) {
  if (addr == nullptr || list == nullptr) return -1;
  pthread_mutex_lock(&schedLock);
  TCPSession* session = sessionOf(list, fd);
  int rc = 0;
  if (session != nullptr) {
    char* ip = static_cast<char*>(malloc(ecosock::kAgentIpSize));
    if (ip == nullptr) {
      AGENT_LOGE("Error in allocating memory");
      rc = -2;
    } else {
      snprintf(ip, ecosock::kAgentIpSize, "%d.%d.%d.%d", addr[2], addr[3], addr[4], addr[5]);
      free(session->ip);
      free(session->domain);
      session->domain = nullptr;
      session->ip = ip;
      session->port = static_cast<uint16_t>(addr[0] * 256 + addr[1]);
      if (!isLoopback(ip) && session->port != 0) takeEndpoint(session, fd);
    }
  }
  pthread_mutex_unlock(&schedLock);
  return rc;
}

int updateTimestamp(TCPSession** list, int fd, int direction) {
  if (list == nullptr) return -1;
  int savedErrno = errno;
  pthread_mutex_lock(&schedLock);
  int rc = 0;
  if (lastFd == -1 && needsSocketCheck(fd) && !isSocket(fd)) {
    rc = -1;
  } else {
    TCPSession* s = sessionOf(list, fd);
    if (s == nullptr) {
      lastFd = -1;
    } else {
      recordTransfer(s, direction);
      if (mayBeGuarded(s)) {
        raiseGuardTimeout(s);
        if (s->guardTimeout != 0) restartGuardTimer(s);
        lastFd = fd;
      }
    }
  }
  pthread_mutex_unlock(&schedLock);
  errno = savedErrno;
  return rc;
}

}  // extern "C"
