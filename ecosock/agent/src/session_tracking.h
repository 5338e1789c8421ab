// What the interposed calls record in a session, and server close learning.
#ifndef ECOSOCK_AGENT_SESSION_TRACKING_H
#define ECOSOCK_AGENT_SESSION_TRACKING_H

#include "tcp_session.h"
#include "vtx/export.h"

constexpr int kDirectionReceive = 0;
constexpr int kDirectionSend = 1;
// A reconnect sooner than this after a close counts as quick.
constexpr int kQuickReconnectGap = 150;
// prevLifetime given to an endpoint closed by several batch closes in a row.
constexpr int kRepeatedBatchLifetime = 3601;
// Servers with longer idle timeouts get no guard timeout.
constexpr int kGuardedServerTimeoutMax = 1800;

extern "C" {

// These take schedLock themselves.
// addr: the port field of an IPv4 socket address and the four address bytes
// after it. 0; -1 without address bytes; -2 when the texts cannot be made.
VTX_EXPORT int updateIPandPort(TCPSession** list, int fd, const unsigned char* addr);
// 0; -1 when fd is not a socket. errno is kept.
VTX_EXPORT int updateTimestamp(TCPSession** list, int fd, int direction);
// The server closed fd's connection first: its idle time is learnt. 0, or -2.
VTX_EXPORT int updateServerTimeout(TCPSession** list, int fd);

}  // extern "C"

// The session of fd in list; caller holds schedLock.
TCPSession* sessionOf(TCPSession** list, int fd);
// Current time in whole seconds, as the cache records it.
int nowSeconds();
// Milliseconds of the clock guard countdowns run on: the monotonic one, so
// that a step of the wall clock neither ends nor stretches a countdown.
long long guardClockMs();

#endif
