// An application doing what phone applications do to the agent preloaded in
// it: forking while its threads open sockets, running programs, vforking,
// flooding a stopped controller with connections, learning into its cache
// file. Started as "ecosock-phone-app SCENARIO [ARGS]"; it prints what it saw
// as "<name> <value...>" lines and ends with 0 when the scenario ran.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "notify_queue.h"
#include "tcp_session.h"

namespace {

// Generous: under qemu or a sanitizer everything is many times slower.
constexpr int kWaitMs = 20000;
// The servers' ports, which the tests know.
constexpr int kVforkPort = 7005;
constexpr int kAnsweredPort = 7008;
constexpr int kLearnPort = 7009;

void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

template <typename T>
T* AgentSymbol(const char* name) {
  return static_cast<T*>(dlsym(RTLD_DEFAULT, name));
}

int LoadInt(const char* name) {
  int* word = AgentSymbol<int>(name);
  return word != nullptr ? __atomic_load_n(word, __ATOMIC_ACQUIRE) : -2;
}

template <typename Pred>
bool WaitUntil(Pred done, int timeoutMs = kWaitMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (done()) return true;
    SleepMs(5);
  }
  return done();
}

void Report(const std::string& line) {
  std::string text = line + "\n";
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}

// The first socket call of a selected application starts the agent; true
// once it tracks (and, when wanted, holds its controller connection).
bool StartAgent(bool withController) {
  close(socket(AF_INET, SOCK_STREAM, 0));
  bool ok = WaitUntil([] { return LoadInt("enableECOSOCK") == 1; });
  if (ok && withController) ok = WaitUntil([] { return LoadInt("gcSockfd") >= 0; });
  Report(ok ? "agent tracking" : "agent not-tracking");
  return ok;
}

sockaddr_in AddressOf(const char* ip, int port) {
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip, &addr.sin_addr);
  return addr;
}

// A listening socket on ip:port; connections to it are made by the kernel
// without an accept, and stay up.
int ListenOn(const char* ip, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in addr = AddressOf(ip, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A plain TCP socket connected to ip:port; with refused, a non-blocking one
// whose connect is refused at once (its session still gets the endpoint).
int OpenTo(const char* ip, int port, bool refused = false) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (refused) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct sockaddr_in addr = AddressOf(ip, port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && !refused) {
    close(fd);
    return -1;
  }
  return fd;
}

// An established connection to a listener of this process on ip:port.
int OpenLive(const char* ip, int port) {
  if (ListenOn(ip, port) < 0) return -1;
  return OpenTo(ip, port);
}

// The agent's session of fd: whether there is one, and its serverTimeout.
bool FindSession(int fd, int* serverTimeout = nullptr) {
  TCPSession** list = AgentSymbol<TCPSession*>("tcpConnList");
  pthread_mutex_t* lock = AgentSymbol<pthread_mutex_t>("schedLock");
  if (list == nullptr || lock == nullptr) return false;
  pthread_mutex_lock(lock);
  bool found = false;
  for (TCPSession* s = *list; s != nullptr && !found; s = s->next) {
    if (s->sockfd == fd) {
      found = true;
      if (serverTimeout != nullptr) *serverTimeout = s->serverTimeout;
    }
  }
  pthread_mutex_unlock(lock);
  return found;
}

int SchedulerQueueSize() {
  NotifyQueue* queue = AgentSymbol<NotifyQueue>("schQdata");
  return queue != nullptr ? __atomic_load_n(&queue->count, __ATOMIC_RELAXED) : -1;
}

// Waits up to timeoutMs for child to end; kills it when it does not.
bool Reaped(pid_t child, int timeoutMs, int* status) {
  // Finely: most children end within a millisecond.
  for (int waitedUs = 0; waitedUs < timeoutMs * 1000; waitedUs += 200) {
    if (waitpid(child, status, WNOHANG) == child) return true;
    usleep(200);
  }
  kill(child, SIGKILL);
  waitpid(child, status, 0);
  return false;
}

// Children forked while four threads call socket in a loop each call socket
// once and end.
int ForkStorm(int children) {
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      ++running;
      while (!stop.load()) close(socket(AF_INET, SOCK_STREAM, 0));
    });
  }
  // The forks begin once every thread runs, so they meet the threads' first
  // socket calls (the agent's start) rather than the threads' creation,
  // which under a sanitizer holds its allocator's locks.
  WaitUntil([&] { return running.load() == 4; });
  int hung = 0, failed = 0, forked = 0;
  for (; forked < children; ++forked) {
    pid_t child = fork();
    if (child == 0) _exit(socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1);
    int status = 0;
    if (child < 0) {
      ++failed;
    } else if (!Reaped(child, 5000, &status)) {
      ++hung;
      break;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failed;
    }
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  Report("children " + std::to_string(forked) + " hung " + std::to_string(hung) + " failed " +
         std::to_string(failed));
  return 0;
}

// Runs a program that outlives the application, which then ends.
int ExecChild() {
  if (!StartAgent(true)) return 1;
  pid_t child = fork();
  if (child == 0) {
    // The program keeps no pipe of the test open, only what it inherits.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  Report("program " + std::to_string(child));
  return 0;
}

// A vfork child closes the parent's tracked socket, then ends or runs a
// program; the parent's session must outlive it.
int VforkClose(bool runProgram) {
  if (!StartAgent(true)) return 1;
  int fd = OpenLive("127.0.0.5", kVforkPort);
  Report("open " + std::to_string(fd));
  if (!WaitUntil([&] { return SchedulerQueueSize() == 0; })) return 1;
  pid_t child = vfork();
  if (child == 0) {
    close(fd);
    if (runProgram) execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || !Reaped(child, kWaitMs, &status)) return 1;
  Report(FindSession(fd) ? "session kept" : "session lost");
  SleepMs(300);
  Report("closing");
  close(fd);
  // The report of the removal goes out from the agent's thread.
  WaitUntil([] { return SchedulerQueueSize() == 0; });
  SleepMs(300);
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

// True when the file's first 511 bytes hold text.
bool FileHolds(const char* path, const char* text) {
  FILE* file = fopen(path, "re");
  if (file == nullptr) return false;
  char content[512] = {};
  size_t n = fread(content, 1, sizeof content - 1, file);
  fclose(file);
  return n > 0 && strstr(content, text) != nullptr;
}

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

int64_t MonotonicMicros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The listener's side of a connection made by OpenLive.
int AcceptPeer(int listener) {
  return listener < 0 ? -1 : accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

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

// The first socket call of the process comes from a vfork child: the agent
// must start in the application itself afterwards, as its own.
int VforkFirstSocket() {
  pid_t child = vfork();
  if (child == 0) {
    close(socket(AF_INET, SOCK_STREAM, 0));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || !Reaped(child, kWaitMs, &status)) return 1;
  close(socket(AF_INET, SOCK_STREAM, 0));
  bool tracking = WaitUntil([] { return LoadInt("enableECOSOCK") == 1; }, 5000);
  Report(std::string("agent ") + (tracking ? "tracking" : "not-tracking") + " pid " +
         std::to_string(LoadInt("pid")));
  int fd = OpenLive("127.0.0.13", 7013);
  Report(FindSession(fd) ? "session tracked" : "session untracked");
  return 0;
}

// A library whose constructor forks while another thread makes the
// process's first socket call.
int ForkInConstructor(const char* library) {
  // A hang must end the run, not stall it.
  alarm(15);
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  Report(handle != nullptr ? "loaded" : std::string("not-loaded ") + dlerror());
  return handle != nullptr ? 0 : 1;
}

// The longest tracked write of another thread while a server close is
// learnt and the cache file written (its fsync made slow by the probe).
int LearnWhileWriting(const char* cacheFile) {
  if (!StartAgent(false)) return 1;
  int closingListener = ListenOn("127.0.0.11", 7011);
  int closing = OpenTo("127.0.0.11", 7011);
  int closingPeer = AcceptPeer(closingListener);
  int writerListener = ListenOn("127.0.0.12", 7012);
  int written = OpenTo("127.0.0.12", 7012);
  int writtenPeer = AcceptPeer(writerListener);
  if (closing < 0 || closingPeer < 0 || written < 0 || writtenPeer < 0) return 1;
  char byte = 'x';
  if (send(closingPeer, &byte, 1, 0) != 1 || read(closing, &byte, 1) != 1) return 1;
  // Idle for a whole second: the server's timeout is learnt as 1 s.
  SleepMs(1100);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> worst{0};
  std::thread writer([&] {
    while (!stop.load()) {
      int64_t start = MonotonicMicros();
      if (write(written, "y", 1) != 1) break;
      int64_t took = MonotonicMicros() - start;
      if (took > worst.load()) worst = took;
      recv(writtenPeer, &byte, 1, MSG_DONTWAIT);
      SleepMs(1);
    }
  });
  SleepMs(100);
  close(closingPeer);
  SleepMs(50);
  close(closing);
  bool cached = WaitUntil([&] { return FileHolds(cacheFile, "|127.0.0.11_7011|"); });
  SleepMs(100);
  stop = true;
  writer.join();
  Report(std::string(cached ? "cached" : "not-cached") + " worst-write-us " +
         std::to_string(worst.load()));
  return 0;
}

// One connection whose timeout the controller answers as the test likes,
// then traffic with gaps and an idle spell longer than a guard timeout of
// 1 s: were the answer taken as a timeout, the idle session would be
// proposed for a batch close before the application closes it.
int AnsweredTraffic() {
  if (!StartAgent(true)) return 1;
  int listener = ListenOn("127.0.0.14", 7014);
  int fd = OpenTo("127.0.0.14", 7014);
  int peer = AcceptPeer(listener);
  if (fd < 0 || peer < 0) return 1;
  Report("open " + std::to_string(fd));
  // The answer comes meanwhile.
  SleepMs(1500);
  char byte = 'x';
  for (int i = 0; i < 3; ++i) {
    if (write(fd, &byte, 1) != 1 || read(peer, &byte, 1) != 1) return 1;
    SleepMs(300);
    if (send(peer, &byte, 1, 0) != 1 || read(fd, &byte, 1) != 1) return 1;
    SleepMs(300);
  }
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

// The longest tracked write of another thread while the controller answers
// count queries at once, each answer to be kept in the cache file (whose
// first entry, a known server's, makes every dump write).
int AnswersWhileWriting(int count) {
  if (count < 1 || !StartAgent(true)) return 1;
  int known = OpenLive("127.0.0.16", 7016);
  int timeout = 0;
  if (!WaitUntil([&] { return FindSession(known, &timeout) && timeout != 0; })) return 1;
  int listener = ListenOn("127.0.0.17", 7017);
  int written = OpenTo("127.0.0.17", 7017);
  int writtenPeer = AcceptPeer(listener);
  if (written < 0 || writtenPeer < 0) return 1;
  int answered = LoadInt("noOfResponse");
  std::atomic<bool> stop{false};
  std::atomic<int64_t> worst{0};
  std::thread writer([&] {
    char byte;
    while (!stop.load()) {
      int64_t start = MonotonicMicros();
      if (write(written, "y", 1) != 1) break;
      int64_t took = MonotonicMicros() - start;
      if (took > worst.load()) worst = took;
      recv(writtenPeer, &byte, 1, MSG_DONTWAIT);
      SleepMs(1);
    }
  });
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
  stop = true;
  writer.join();
  Report(std::string(all ? "answered" : "not-answered") + " worst-write-us " +
         std::to_string(worst.load()));
  return 0;
}

// POSIX timers of this process.
int TimerCount() {
  FILE* file = fopen("/proc/self/timers", "re");
  if (file == nullptr) return -1;
  int count = 0;
  char line[256];
  while (fgets(line, sizeof line, file) != nullptr) count += strncmp(line, "ID:", 3) == 0;
  fclose(file);
  return count;
}

// A guarded session is closed while the scheduler's queue is full of guard
// expiries (its thread held up by a controller that does not read): the
// removal is the item dropped, and the session's timer must still go.
int DroppedRemoval() {
  if (!StartAgent(true)) return 1;
  int listener = ListenOn("127.0.0.15", 7015);
  int fd = OpenTo("127.0.0.15", 7015);
  int peer = AcceptPeer(listener);
  if (fd < 0 || peer < 0) return 1;
  Report("open " + std::to_string(fd));
  int timeout = 0;
  if (!WaitUntil([&] { return FindSession(fd, &timeout) && timeout != 0; })) return 1;
  int before = TimerCount();
  char byte = 'x';
  for (int i = 0; i < 2; ++i) {
    if (write(fd, &byte, 1) != 1 || read(peer, &byte, 1) != 1) return 1;
    SleepMs(20);
    if (send(peer, &byte, 1, 0) != 1 || read(fd, &byte, 1) != 1) return 1;
    SleepMs(20);
  }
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

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "fork-storm" && argc > 2) return ForkStorm(atoi(argv[2]));
  if (scenario == "exec-child") return ExecChild();
  if (scenario == "vfork-exit") return VforkClose(false);
  if (scenario == "vfork-exec") return VforkClose(true);
  if (scenario == "flood" && argc > 2) return Flood(atoi(argv[2]));
  if (scenario == "track") return StartAgent(false) ? 0 : 1;
  if (scenario == "learn" && argc > 2) return LearnOne(argv[2]);
  if (scenario == "close-fin" && argc > 4) {
    return CloseFin(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
  }
  if (scenario == "vfork-first-socket") return VforkFirstSocket();
  if (scenario == "answered-traffic") return AnsweredTraffic();
  if (scenario == "dropped-removal") return DroppedRemoval();
  if (scenario == "answers-while-writing" && argc > 2) return AnswersWhileWriting(atoi(argv[2]));
  if (scenario == "fork-in-constructor" && argc > 2) return ForkInConstructor(argv[2]);
  if (scenario == "learn-while-writing" && argc > 2) return LearnWhileWriting(argv[2]);
  fprintf(stderr, "usage: %s fork-storm N | exec-child | vfork-exit | vfork-exec | flood N | "
                  "track | learn CACHE_FILE | close-fin N GAP_MS LIMIT_MS | vfork-first-socket | "
                  "fork-in-constructor LIBRARY | learn-while-writing CACHE_FILE | answered-traffic | dropped-removal | "
                  "answers-while-writing N\n", argv[0]);
  return 2;
}
