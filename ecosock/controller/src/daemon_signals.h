// The daemon's signal plan and signal-driven I/O set-up.
#ifndef ECOSOCK_CONTROLLER_DAEMON_SIGNALS_H
#define ECOSOCK_CONTROLLER_DAEMON_SIGNALS_H

#include <signal.h>
#include <sys/types.h>

namespace ecosockd {

constexpr int SIG_ACCEPT = 37;    // listening socket has a connection pending
constexpr int SIG_HANDOVER = 39;  // main → worker: an accepted socket, in si_fd
constexpr int SIG_DATA = 41;      // an agent socket has data, in si_fd
constexpr int SIG_FLUSH = 44;     // run a batch closure flush

// Blocks every signal the daemon waits for, in the calling thread and so in
// every thread it creates later: a queued real-time signal reaching a thread
// where it is neither blocked nor handled would end the process, so each one
// may only be taken by the synchronous wait meant for it.
int blockDaemonSignals();

void installQuietUsr2();
int setSignalSetForMain();
int initializeTimerHandler();

// Puts fd into signal-driven, non-blocking mode with the given owner and signal.
int enableRealTimeSignal(int fd, pid_t owner, int signal);

pid_t currentThreadId();

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_DAEMON_SIGNALS_H
