// Accepting in the main thread, handing over to the worker, and the worker's
// wait for hand-overs and data.
#include "worker_thread.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "accept_backlog.h"
#include "admission/peer_admission.h"
#include "agent_delivery.h"
#include "controller_log.h"
#include "daemon_signals.h"
#include "data_request.h"
#include "ecosock/signal_calls.h"
#include "session_queue.h"

namespace ecosockd {

constexpr int kMaxWorkers = 1;

static pthread_mutex_t workerLock;
static pid_t workerThreadIds[kMaxWorkers];
static int workerCount;
static int workerIndex;

static void registerWorker() {
  pthread_mutex_lock(&workerLock);
  if (workerCount < kMaxWorkers) workerThreadIds[workerCount++] = currentThreadId();
  pthread_mutex_unlock(&workerLock);
}

static pid_t workerThreadId(int index) {
  pthread_mutex_lock(&workerLock);
  pid_t tid = index < workerCount ? workerThreadIds[index] : 0;
  pthread_mutex_unlock(&workerLock);
  return tid;
}

static int queueToThread(pid_t tid, int signal, int fd) {
  siginfo_t info = ecosock::queuedSignalInfo(signal, currentThreadId());
  // si_fd shares its storage with the fields above on some ABIs, so it is
  // written last.
  info.si_fd = fd;
  return ecosock::queueSignalToThread(tid, &info);
}

static std::atomic<int> listeningSocket(-1);

void rememberListeningSocket(int fd) { listeningSocket = fd; }

// A standard signal is always delivered, even when the real-time queue is
// full, so it is what wakes the worker when a queued signal could not be.
static void wakeWorkerForAll(pid_t worker) {
  syscall(SYS_tgkill, getpid(), worker, SIGIO);
}

// A socket with data left goes to the back of the queue, behind the other
// agents' signals.
static void serveAgent(int fd, bool stopAtShortRead) {
  if (!drainAgentSocket(fd, stopAtShortRead)) return;
  if (queueToThread(currentThreadId(), SIG_DATA, fd) != 0) wakeWorkerForAll(currentThreadId());
}

static bool ownedByThisThread(int fd) {
  struct f_owner_ex owner;
  if (fcntl(fd, F_GETOWN_EX, &owner) < 0) return false;
  return owner.type == F_OWNER_TID && owner.pid == currentThreadId();
}

static bool isSockOwner(int fd) {
  struct f_owner_ex owner;
  if (fcntl(fd, F_GETOWN_EX, &owner) < 0) {
    GC_LOG("Error in getting the socket owner, tid[%d]", currentThreadId());
    return false;
  }
  return owner.type == F_OWNER_TID && owner.pid == currentThreadId();
}

// When the real-time queue overflows the kernel sends one SIGIO instead, so
// data, closes, hand-overs, room to write and pending connections may all
// have gone unannounced; some emulators also deliver the data signal without
// its descriptor (it reads as 0). Then every agent socket is served (and set
// up if its hand-over was lost), and connections left in the backlog are
// taken here.
static void adoptAndServe(int fd) {
  if (!ownedByThisThread(fd)) enableRealTimeSignal(fd, currentThreadId(), SIG_DATA);
  sendToAgent(fd);
  serveAgent(fd, false);
}

static void serveEveryAgent() {
  for (int fd : openAgentList()) adoptAndServe(fd);
  int listenFd = listeningSocket;
  if (listenFd < 0) return;
  for (int fd; (fd = acceptNext(listenFd, "serveEveryAgent")) >= 0;) {
    if (admitPeer(fd)) adoptAndServe(fd);
  }
}

// One pass of the worker serves every agent socket the signals taken since
// the last pass named, each once, in the order they were first named: a
// busy worker then reads each socket once however many messages wait in it.
enum : unsigned {
  kServeRead = 1,     // data (or an end) may wait
  kServeToEnd = 2,    // read until the socket is empty, not just one short read
  kServeAdopted = 4,  // just handed over: served whatever its set-up gave
};

struct ReadyAgent {
  int fd;
  unsigned what;
};

struct WorkerPass {
  std::vector<ReadyAgent> agents;
  std::vector<int> listedAt;  // by descriptor: its index in agents, or -1
  bool everyAgent = false;
};

constexpr int kMaxSignalsPerPass = 256;

static void listAgent(WorkerPass* pass, int fd, unsigned what) {
  if (fd < 0) return;
  if (static_cast<size_t>(fd) >= pass->listedAt.size()) {
    pass->listedAt.resize(static_cast<size_t>(fd) + 1, -1);
  }
  int& at = pass->listedAt[static_cast<size_t>(fd)];
  if (at < 0) {
    at = static_cast<int>(pass->agents.size());
    pass->agents.push_back(ReadyAgent{fd, what});
  } else {
    pass->agents[static_cast<size_t>(at)].what |= what;
  }
}

// Room to write needs no read; data alone needs reading only until a short
// read; an end of stream, an error or a signal of our own needs reading
// until the socket is empty.
static unsigned dataSignalNeeds(const siginfo_t& info) {
  if (info.si_code == POLL_OUT) return 0;
  if (info.si_code == POLL_IN) return kServeRead;
  return kServeRead | kServeToEnd;
}

static void takeSignal(int signal, const siginfo_t& info, WorkerPass* pass) {
  if (signal == SIG_HANDOVER) {
    // Only the main thread hands over; anything else carrying this signal
    // names no socket of ours.
    if (info.si_code != SI_QUEUE || info.si_pid != getpid() || !isAgentOpen(info.si_fd)) return;
    enableRealTimeSignal(info.si_fd, currentThreadId(), SIG_DATA);
    listAgent(pass, info.si_fd, kServeRead | kServeToEnd | kServeAdopted);
  } else if (signal == SIG_DATA && info.si_fd != 0) {
    // A data signal of a socket already closed is left over (and one sent
    // from outside may name any number): only open agents are listed.
    if (isAgentOpen(info.si_fd)) listAgent(pass, info.si_fd, dataSignalNeeds(info));
  } else if (signal == SIGIO || signal == SIG_DATA) {
    pass->everyAgent = true;
  }
}

static void serveListed(const ReadyAgent& ready) {
  if (!isAgentOpen(ready.fd)) return;
  if (!(ready.what & kServeAdopted) && !isSockOwner(ready.fd)) return;
  sendToAgent(ready.fd);
  if (ready.what & kServeRead) serveAgent(ready.fd, !(ready.what & kServeToEnd));
}

static void servePass(WorkerPass* pass) {
  if (pass->everyAgent) {
    serveEveryAgent();
  } else {
    for (const ReadyAgent& ready : pass->agents) serveListed(ready);
  }
  for (const ReadyAgent& ready : pass->agents) pass->listedAt[static_cast<size_t>(ready.fd)] = -1;
  pass->agents.clear();
  pass->everyAgent = false;
}

static void* workerThreadMain(void*) {
  registerWorker();
  const ecosock::SignalSet waitSet = ecosock::signalSetOf({SIG_HANDOVER, SIG_DATA, SIGIO});
  ecosock::blockSignals(ecosock::signalSetOf({SIG_HANDOVER, SIG_DATA, SIGIO, SIG_FLUSH}));
  const struct timespec noWait = {0, 0};
  WorkerPass pass;
  for (;;) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    int signal = ecosock::waitForSignal(waitSet, &info, nullptr);
    for (int taken = 0; signal > 0 && taken < kMaxSignalsPerPass; ++taken) {
      takeSignal(signal, info, &pass);
      memset(&info, 0, sizeof info);
      signal = ecosock::waitForSignal(waitSet, &info, &noWait);
    }
    // A signal taken at the bound belongs to this pass as well.
    if (signal > 0) takeSignal(signal, info, &pass);
    servePass(&pass);
  }
  return nullptr;
}

int initializeWorkerThreads() {
  pthread_mutex_init(&workerLock, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, workerThreadMain, nullptr) != 0) {
    GC_LOG("Error in creating worker thread[%d]", 1);
    return -1;
  }
  pthread_detach(thread);
  // The main thread hands sockets to the worker by its thread id.
  sleep(1);
  return 0;
}

static void handOver(int fd) {
  ecosock::blockSignals(ecosock::signalSetOf({SIG_HANDOVER, SIG_DATA}));
  workerIndex = 0;
  pid_t worker = workerThreadId(workerIndex);
  if (worker <= 0) {
    GC_LOG_AS("processECOSOCKConnection", "Error in assigning ECOSOCK appId[%d] to thread [%d]", fd,
              worker);
    closeAgent(fd);
  } else if (queueToThread(worker, SIG_HANDOVER, fd) != 0) {
    GC_LOG_AS("processECOSOCKConnection", "Error in assigning ECOSOCK appId[%d] to thread [%d]", fd,
              worker);
    // The socket is already recorded as open; the worker's pass over every
    // agent takes it up.
    wakeWorkerForAll(worker);
  }
  workerIndex += 1;
}

int processECOSOCKConnection(const siginfo_t* /*info*/, int signal, int listenFd) {
  if (signal != SIG_ACCEPT) {
    GC_LOG("Invalid signal[%d] received: Expected signal[%d]", signal, SIG_ACCEPT);
    return -1;
  }
  // One signal may stand for several connections (it is raised again only
  // for later ones), so the backlog is taken until it is empty.
  // An admitted socket is recorded as open under globalLock before the
  // worker hears of it, which also orders the accept before the worker's
  // first use of the socket.
  for (int fd; (fd = acceptNext(listenFd, __func__)) >= 0;) {
    if (admitPeer(fd)) handOver(fd);
  }
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

void acceptQueuedConnections(int listenFd) {
  processECOSOCKConnection(nullptr, SIG_ACCEPT, listenFd);
}

}  // namespace ecosockd
