// The agent's four threads: starting them and their shared state.
#ifndef ECOSOCK_AGENT_AGENT_THREADS_H
#define ECOSOCK_AGENT_AGENT_THREADS_H

#include <sys/types.h>
#include <unistd.h>

#include "libc_noexcept.h"
#include "vtx/export.h"

extern "C" {

// Kernel thread ids of the threads; each starts at most once.
VTX_EXPORT extern int globalContrID;
VTX_EXPORT extern int schedID;
VTX_EXPORT extern int timerThreadID;
// 1 once the timer handler and the state monitor are ready.
VTX_EXPORT extern int initTH;
VTX_EXPORT extern int initTSM;

// 0, or -1 when the thread could not be created.
VTX_EXPORT int startGCCommunicationInerface(void);
VTX_EXPORT int startInternalScheduler(void);
VTX_EXPORT int startTimerHandler(void);
VTX_EXPORT int startTCPStateMonitor(void);

VTX_EXPORT pid_t gettid(void) LIBC_NOEXCEPT;

}  // extern "C"

extern int tsmThreadID;

// The common start of every thread body: detaches the thread; false when the
// thread's id is already set (it runs already), otherwise stores it.
bool claimThread(int* threadId);

// The thread start of socket: the four threads once per process.
void startAgentThreads();

// A child forked from a tracking process has none of the agent's threads, so
// nothing would take what its calls post: it only forwards to libc.
void stopTrackingInChild();

// The thread bodies.
void* globalControllerInterface(void* unused);
void* internalScheduler(void* unused);
void* timerHandler(void* unused);
void* tcpStateMonitor(void* unused);

#endif
