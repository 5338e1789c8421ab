// The agent's own share of an interposed call, without the system call it
// wraps: the prologue, the untracked-descriptor decision, and the session
// update of a tracked socket among N sessions.
#include <benchmark/benchmark.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent_state.h"
#include "call_prologue.h"
#include "notify_queue.h"
#include "session_index.h"
#include "session_tracking.h"

namespace {

void FillSessions(int count, int guarded) {
  initializeTCPSessionAgent();
  pthread_mutex_lock(&schedLock);
  for (int i = 0; i < count; ++i) {
    insertTCPSessionList(&tcpConnList, 1000 + i);
    TCPSession* s = tcpConnList;
    s->ip = strdup("10.0.0.5");
    s->port = 443;
    s->serverTimeout = guarded;
  }
  pthread_mutex_unlock(&schedLock);
}

void ClearSessions() {
  pthread_mutex_lock(&schedLock);
  while (tcpConnList != nullptr) deleteTCPSessionList(&tcpConnList, tcpConnList->sockfd);
  pthread_mutex_unlock(&schedLock);
  initializeSchedulerQ();
  initializeTimerQ();
}

// Prologue and the decision an untracked descriptor (a pipe, a file) takes.
void BM_UntrackedCall(benchmark::State& state) {
  FillSessions(static_cast<int>(state.range(0)), 0);
  __atomic_store_n(&enableECOSOCK, 1, __ATOMIC_RELEASE);
  for (auto _ : state) {
    auto fn = realFunction(&LibcTable::write);
    benchmark::DoNotOptimize(fn);
    bool tracked = trackingOn() && mayBeTrackedSocket(7);
    benchmark::DoNotOptimize(tracked);
  }
  ClearSessions();
}
BENCHMARK(BM_UntrackedCall)->Arg(0)->Arg(100)->Arg(1000);

// A tracked socket's update: range(1) 0 = no server timeout known, 1 = a
// guarded session whose countdown restarts at every transfer.
void BM_TrackedUpdate(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  FillSessions(count, state.range(1) != 0 ? 600 : 0);
  sem_init(&schQdata.semaphore, 0, 0);
  sem_init(&timerQdata.semaphore, 0, 0);
  __atomic_store_n(&enableECOSOCK, 1, __ATOMIC_RELEASE);
  int fd = 1000 + count / 2;  // a session in the middle of the list
  int direction = 0;
  for (auto _ : state) {
    updateTimestamp(&tcpConnList, fd, direction);
    direction ^= 1;
  }
  ClearSessions();
}
BENCHMARK(BM_TrackedUpdate)->Args({1, 0})->Args({100, 0})->Args({1000, 0})->Args({1, 1})->Args({100, 1})->Args({1000, 1});

}  // namespace

BENCHMARK_MAIN();
