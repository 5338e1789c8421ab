// Steps that make the agent keep what it learns in its cache file.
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

#include "phone_app_support.h"

namespace phone_app {

namespace {

// The server port of the learnt connection, which the tests know.
constexpr int kLearnPort = 7009;

// A thread writing one byte every millisecond on a tracked connection of
// its own, keeping the longest write.
struct TrackedWriter {
  int fd = -1;
  int peer = -1;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> worst{0};
  std::thread thread;
};

bool StartWriter(TrackedWriter* w, const char* ip, int port) {
  if (!OpenWithPeer(ip, port, &w->fd, &w->peer)) return false;
  w->thread = std::thread([w] {
    char byte;
    while (!w->stop.load()) {
      int64_t start = MonotonicMicros();
      if (write(w->fd, "y", 1) != 1) break;
      int64_t took = MonotonicMicros() - start;
      if (took > w->worst.load()) w->worst = took;
      recv(w->peer, &byte, 1, MSG_DONTWAIT);
      SleepMs(1);
    }
  });
  return true;
}

// The longest write, in microseconds.
int64_t StopWriter(TrackedWriter* w) {
  w->stop = true;
  w->thread.join();
  return w->worst.load();
}

}  // namespace

// One connection whose timeout the controller answers, which the agent keeps
// in the cache file; ends once the file holds it.
int LearnOne(const char* cacheFile) {
  if (!StartAgent(true)) return 1;
  int fd = OpenLive("127.0.0.9", kLearnPort);
  Report("open " + std::to_string(fd));
  bool kept = WaitUntil([&] { return FileHolds(cacheFile, "|127.0.0.9_7009|"); });
  Report(kept ? "cached" : "not-cached");
  return 0;
}

// The longest tracked write of another thread while a server close is
// learnt and the cache file written (its fsync made slow by the probe).
int LearnWhileWriting(const char* cacheFile) {
  if (!StartAgent(false)) return 1;
  int closing = -1;
  int closingPeer = -1;
  if (!OpenWithPeer("127.0.0.11", 7011, &closing, &closingPeer)) return 1;
  char byte = 'x';
  if (send(closingPeer, &byte, 1, 0) != 1 || read(closing, &byte, 1) != 1) return 1;
  // Idle for a whole second: the server's timeout is learnt as 1 s.
  SleepMs(1100);
  TrackedWriter writer;
  if (!StartWriter(&writer, "127.0.0.12", 7012)) return 1;
  SleepMs(100);
  close(closingPeer);
  SleepMs(50);
  close(closing);
  bool cached = WaitUntil([&] { return FileHolds(cacheFile, "|127.0.0.11_7011|"); });
  SleepMs(100);
  Report(std::string(cached ? "cached" : "not-cached") + " worst-write-us " +
         std::to_string(StopWriter(&writer)));
  return 0;
}

// The longest tracked write of another thread while the controller answers
// count queries at once, each answer to be kept in the cache file (whose
// first entry, a known server's, makes every dump write).
int AnswersWhileWriting(int count) {
  if (count < 1 || !StartAgent(true)) return 1;
  int known = OpenLive("127.0.0.16", 7016);
  int timeout = 0;
  if (!WaitUntil([&] { return FindSession(known, &timeout) && timeout != 0; })) return 1;
  int answered = LoadInt("noOfResponse");
  TrackedWriter writer;
  if (!StartWriter(&writer, "127.0.0.17", 7017)) return 1;
  // Connections to a server nobody knows, open until answered (the query of
  // a session gone is not sent).
  int unknownListener = ListenOn("127.0.0.18", 7018);
  std::vector<int> unknown;
  for (int i = 0; i < count; ++i) {
    unknown.push_back(OpenTo("127.0.0.18", 7018));
    unknown.push_back(AcceptPeer(unknownListener));
  }
  bool all = WaitUntil([&] { return LoadInt("noOfResponse") >= answered + count; }, 3 * kWaitMs);
  for (int fd : unknown) close(fd);
  // The last dump ends meanwhile.
  SleepMs(1500);
  Report(std::string(all ? "answered" : "not-answered") + " worst-write-us " +
         std::to_string(StopWriter(&writer)));
  return 0;
}

}  // namespace phone_app
