// ecosockd: accepts one connection per agent process and serves all of them
// from one worker thread through signal-driven I/O.
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller_log.h"
#include "daemon_signals.h"
#include "ecosock/protocol.h"
#include "ecosock/signal_calls.h"
#include "handlers.h"
#include "listen_socket.h"
#include "session_queue.h"
#include "worker_thread.h"

using namespace ecosockd;

// The main thread waits for connections and flush requests alike. Taking the
// flush synchronously keeps it out of signal-handler context, where its lock,
// allocations and writes would not be safe.
static void serveForever(int listenFd) {
  const ecosock::SignalSet waitSet = ecosock::signalSetOf({SIG_ACCEPT, SIG_FLUSH});
  for (;;) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    int signal = ecosock::waitForSignal(waitSet, &info, nullptr);
    if (signal < 0) continue;
    if (signal == SIG_FLUSH) {
      ecosock_multicast_BatchClosure();
      continue;
    }
    if (processECOSOCKConnection(&info, signal, listenFd) != 0) {
      GC_LOG_AS("main", "Error in processing ECOSOCK connection request: signal[%d], ecosock_fd[%d]",
                signal, listenFd);
    }
  }
}

int main() {
  installQuietUsr2();
  pthread_mutex_init(&globalLock, nullptr);
  if (blockDaemonSignals() != 0 || initializeWorkerThreads() != 0) {
    GC_LOG("Worker thread Initialization failed");
    return -1;
  }
  if (setSignalSetForMain() != 0) {
    GC_LOG("Setting signal for main thread failed");
    return -1;
  }
  if (initializeTimerHandler() != 0) {
    GC_LOG("Timer Handler Initialization failed");
    return -1;
  }
  umask(0);
  int listenFd = create_socket(ecosock::kSocketPath);
  if (listenFd < 0) {
    GC_LOG("Error in creating ecosock_fd[%d] for ECOSOCK", listenFd);
    return -1;
  }
  if (enableRealTimeSignal(listenFd, getpid(), SIG_ACCEPT) != 0) {
    GC_LOG("Error in enabling RT signal for ecosock_fd[%d]", listenFd);
    close(listenFd);
    return -1;
  }
  rememberListeningSocket(listenFd);
  // Agents that connected before the socket raised signals get no SIG_ACCEPT.
  acceptQueuedConnections(listenFd);
  serveForever(listenFd);
  return -1;
}
