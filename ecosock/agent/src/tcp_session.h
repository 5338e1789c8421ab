// The record of one tracked TCP socket and the plain list operations on it.
#ifndef ECOSOCK_AGENT_TCP_SESSION_H
#define ECOSOCK_AGENT_TCP_SESSION_H

#include <poll.h>
#include <stdint.h>
#include <sys/time.h>

#include "vtx/export.h"

// The state monitor's poll set holds at most this many sessions.
constexpr int kStateMonitorPollSize = 1024;

extern "C" {

struct TCPSession {
  int sockfd;  // also the connection id sent to the controller
  uint16_t batchMark;
  uint16_t port;  // host order, 0 until connect
  char* ip;       // dotted quad, null until connect
  char* domain;
  int serverTimeout;
  int serverInitiated;
  int quickReconnect;
  int prevLifetime;
  struct timeval connectTime;
  struct timeval lastSendTime;
  struct timeval lastRecvTime;
  double lastSendGap;
  double lastRecvGap;
  double sendDeviation;
  double recvDeviation;
  double sendGapSum;
  double recvGapSum;
  int sendCount;
  int recvCount;
  double meanSendGap;
  double meanRecvGap;
  int guardTimeout;
  TCPSession* next;
};

// Caller holds schedLock.
VTX_EXPORT int insertTCPSessionList(TCPSession** list, int fd);
VTX_EXPORT int deleteTCPSessionList(TCPSession** list, int fd);
// These take schedLock themselves.
VTX_EXPORT int fetchGuardTimeout(TCPSession** list, int fd);
VTX_EXPORT int fetchSocketsForStateMonitor(TCPSession* head, struct pollfd* fds);
VTX_EXPORT int updateBatchClose(TCPSession* head, int fd);

}  // extern "C"

// The first session of fd, or null. Caller holds schedLock.
TCPSession* findTCPSession(TCPSession* head, int fd);

#endif
