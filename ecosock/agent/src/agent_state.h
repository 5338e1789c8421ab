// Process-wide state of the agent, shared by all its parts.
#ifndef ECOSOCK_AGENT_STATE_H
#define ECOSOCK_AGENT_STATE_H

#include <pthread.h>

#include "tcp_session.h"
#include "vtx/export.h"

constexpr int kProcNameSize = 256;

extern "C" {

VTX_EXPORT extern int initializing;
VTX_EXPORT extern int initialized;
VTX_EXPORT extern int daemon_proc;
VTX_EXPORT extern char procName[kProcNameSize];
VTX_EXPORT extern int pid;
VTX_EXPORT extern int isAppChecked;
VTX_EXPORT extern int isAppProcess;
VTX_EXPORT extern int startECOSOCK;
VTX_EXPORT extern int enableECOSOCK;
// Guards the session list, lastFd, the caches and the cache file. May be held
// while a queue mutex is taken, never the other way round.
VTX_EXPORT extern pthread_mutex_t schedLock;
VTX_EXPORT extern TCPSession* tcpConnList;
VTX_EXPORT extern int lastFd;

}  // extern "C"

#endif
