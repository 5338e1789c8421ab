// Signal dispositions, masks, the flush timer and signal-driven sockets.
#include "daemon_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "controller_log.h"
#include "ecosock/signal_calls.h"
#include "handlers.h"

namespace ecosockd {

static timer_t flushTimer;

pid_t currentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

int blockDaemonSignals() {
  // An overflowing real-time signal queue falls back to SIGIO, whose default
  // action would end the daemon too.
  return ecosock::blockSignals(ecosock::signalSetOf({SIG_ACCEPT, SIG_HANDOVER, SIG_DATA, SIG_FLUSH, SIGIO}));
}

static void ignoreUsr2(int) {}

void installQuietUsr2() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = ignoreUsr2;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR2, &action, nullptr);
}

int setSignalSetForMain() {
  signal(SIGPIPE, SIG_IGN);
  if (ecosock::blockSignals(ecosock::signalSetOf({SIG_ACCEPT})) != 0) {
    GC_LOG("Error in setting signal process mask ");
    return -1;
  }
  return 0;
}

static void flushSignalHandler(int, siginfo_t*, void*) { ecosock_multicast_BatchClosure(); }

int initializeTimerHandler() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = flushSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIG_FLUSH, &action, nullptr) != 0) {
    GC_LOG("sigaction failed during timer Handlier initialization");
    return -1;
  }
  struct sigevent event;
  memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIG_FLUSH;
  if (timer_create(CLOCK_REALTIME, &event, &flushTimer) != 0) {
    GC_LOG("Timer Handler initialization failed");
    return -1;
  }
  return 0;
}

int enableRealTimeSignal(int fd, pid_t owner, int signal) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    GC_LOG("Error in getting flags on the sock_fd[%d]", fd);
    return -1;
  }
  if (fcntl(fd, F_SETFL, flags | O_ASYNC | O_NONBLOCK) < 0) {
    GC_LOG("Error in setting signal driven I/O, sock_fd[%d] ", fd);
    return -1;
  }
  // A thread id given to F_SETOWN names the whole process, and F_GETOWN then
  // reports no owner; the worker's sockets therefore name the thread itself.
  struct f_owner_ex ownerEx;
  ownerEx.type = owner == getpid() ? F_OWNER_PID : F_OWNER_TID;
  ownerEx.pid = owner;
  if (fcntl(fd, F_SETOWN_EX, &ownerEx) < 0) {
    GC_LOG("Error in setting the socket owner, sock_fd[%d]", fd);
    return -1;
  }
  if (fcntl(fd, F_SETSIG, signal) < 0) {
    GC_LOG("Error in setting the RT Signal, sock_fd[%d]", fd);
    return -1;
  }
  return 0;
}

}  // namespace ecosockd
