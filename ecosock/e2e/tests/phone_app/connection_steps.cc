// Steps of an application's connections: closes, a flood of them while the
// controller does not read, traffic after an answer, a removal dropped.
#include "phone_steps.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "notify_queue.h"

#include "phone_app_support.h"

namespace phone_app {

namespace {

// The server port of the flood's answered connection, which the tests know.
constexpr int kAnsweredPort = 7008;

// Microseconds from now until peer sees the end of its connection (its
// reader gets 0), at most limitMs; -1 when it did not come by then.
int64_t MicrosUntilEnd(int peer, int64_t since, int limitMs) {
  struct pollfd p = {peer, POLLIN | POLLRDHUP, 0};
  int64_t deadline = since + limitMs * 1000LL;
  for (;;) {
    int64_t left = deadline - MonotonicMicros();
    if (left < 0) return -1;
    int ready = poll(&p, 1, static_cast<int>(left / 1000) + 1);
    if (ready < 0 && errno != EINTR) return -1;
    char byte;
    if (ready > 0 && recv(peer, &byte, 1, MSG_DONTWAIT) == 0) return MonotonicMicros() - since;
  }
}

}  // namespace

// count tracked connections, each closed gapMs after the one before once
// the state monitor polls them all; reports the longest and the mean time
// from a close until its peer saw the end, and how many came later than
// limitMs.
int CloseFin(int count, int gapMs, int limitMs) {
  if (count < 1 || count > 64 || !StartAgent(false)) return 1;
  int listener = ListenOn("127.0.0.10", 7010);
  std::vector<int> fds, peers;
  for (int i = 0; i < count; ++i) {
    fds.push_back(OpenTo("127.0.0.10", 7010));
    peers.push_back(AcceptPeer(listener));
    if (fds.back() < 0 || peers.back() < 0) return 1;
  }
  // A full poll period of the monitor: by then it polls every one of them.
  SleepMs(5500);
  int64_t worst = 0;
  int64_t total = 0;
  int late = 0;
  for (int i = 0; i < count; ++i) {
    int64_t start = MonotonicMicros();
    close(fds[i]);
    int64_t took = MicrosUntilEnd(peers[i], start, limitMs);
    if (took < 0) ++late;
    if (took > worst) worst = took;
    total += took > 0 ? took : 0;
    int64_t left = gapMs * 1000LL - (MonotonicMicros() - start);
    if (left > 0) SleepMs(static_cast<int>(left / 1000));
  }
  Report("fin worst-us " + std::to_string(worst) + " mean-us " + std::to_string(total / count) +
         " late " + std::to_string(late));
  return 0;
}

// Many connections opened and closed while the controller does not read;
// afterwards one more connection is answered.
int Flood(int connections) {
  if (!StartAgent(true)) return 1;
  int most = 0;
  for (int i = 0; i < connections; ++i) {
    close(OpenTo("127.0.0.7", 1, true));
    int size = SchedulerQueueSize();
    if (size > most) most = size;
  }
  Report("flooded most " + std::to_string(most));
  if (!WaitUntil([] { return SchedulerQueueSize() == 0; }, 3 * kWaitMs)) return 1;
  int fd = OpenLive("127.0.0.8", kAnsweredPort);
  int timeout = 0;
  bool answered = WaitUntil([&] { return FindSession(fd, &timeout) && timeout != 0; });
  Report("answered " + std::to_string(answered ? timeout : 0));
  return 0;
}

// One connection whose timeout the controller answers as the test likes,
// then traffic with gaps and an idle spell longer than a guard timeout of
// 1 s: were the answer taken as a timeout, the idle session would be
// proposed for a batch close before the application closes it.
int AnsweredTraffic() {
  if (!StartAgent(true)) return 1;
  int fd = -1;
  int peer = -1;
  if (!OpenWithPeer("127.0.0.14", 7014, &fd, &peer)) return 1;
  Report("open " + std::to_string(fd));
  // The answer comes meanwhile.
  SleepMs(1500);
  if (!Exchange(fd, peer, 3, 300)) return 1;
  SleepMs(3000);
  int timeout = -1;
  FindSession(fd, &timeout);
  Report("server-timeout " + std::to_string(timeout));
  close(fd);
  // The removal goes out from the agent's thread.
  WaitUntil([] { return SchedulerQueueSize() == 0; });
  SleepMs(300);
  return 0;
}

// A guarded session is closed while the scheduler's queue is full of guard
// expiries (its thread held up by a controller that does not read): the
// removal is the item dropped, and the session's timer must still go.
int DroppedRemoval() {
  if (!StartAgent(true)) return 1;
  int fd = -1;
  int peer = -1;
  if (!OpenWithPeer("127.0.0.15", 7015, &fd, &peer)) return 1;
  Report("open " + std::to_string(fd));
  int timeout = 0;
  if (!WaitUntil([&] { return FindSession(fd, &timeout) && timeout != 0; })) return 1;
  int before = TimerCount();
  if (!Exchange(fd, peer, 2, 20)) return 1;
  if (!WaitUntil([&] { return TimerCount() == before + 1; })) return 1;
  Report("timer armed");
  // Expiries of no session: each one a 300 the controller does not read,
  // until the scheduler's writes block and its queue is full.
  auto post = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_DEFAULT, "notifyInternalScheduler"));
  if (post == nullptr) return 1;
  bool full = WaitUntil([&] {
    for (int i = 0; i < 1000; ++i) post(100000, EVT_TIMER_EXPIRED);
    return SchedulerQueueSize() >= 4096;
  }, 3 * kWaitMs);
  Report(full ? "queue full" : "queue not-full");
  close(fd);
  bool stopped = WaitUntil([&] { return TimerCount() == before; }, 3000);
  Report(stopped ? "timer stopped" : "timer left");
  return 0;
}

}  // namespace phone_app
