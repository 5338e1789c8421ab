// What the steps of ecosock-phone-app share.
#include "phone_app_support.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "notify_queue.h"
#include "tcp_session.h"

namespace phone_app {

namespace {

template <typename T>
T* AgentSymbol(const char* name) {
  return static_cast<T*>(dlsym(RTLD_DEFAULT, name));
}

sockaddr_in AddressOf(const char* ip, int port) {
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip, &addr.sin_addr);
  return addr;
}

}  // namespace

void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}


int LoadInt(const char* name) {
  int* word = AgentSymbol<int>(name);
  return word != nullptr ? __atomic_load_n(word, __ATOMIC_ACQUIRE) : -2;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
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
int OpenTo(const char* ip, int port, bool refused) {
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
bool FindSession(int fd, int* serverTimeout) {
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

// True when the file's first 511 bytes hold text.
bool FileHolds(const char* path, const char* text) {
  FILE* file = fopen(path, "re");
  if (file == nullptr) return false;
  char content[512] = {};
  size_t n = fread(content, 1, sizeof content - 1, file);
  fclose(file);
  return n > 0 && strstr(content, text) != nullptr;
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

bool OpenWithPeer(const char* ip, int port, int* fd, int* peer) {
  int listener = ListenOn(ip, port);
  *fd = OpenTo(ip, port);
  *peer = AcceptPeer(listener);
  return *fd >= 0 && *peer >= 0;
}

bool Exchange(int fd, int peer, int rounds, int gapMs) {
  char byte = 'x';
  for (int i = 0; i < rounds; ++i) {
    if (write(fd, &byte, 1) != 1 || read(peer, &byte, 1) != 1) return false;
    SleepMs(gapMs);
    if (send(peer, &byte, 1, 0) != 1 || read(fd, &byte, 1) != 1) return false;
    SleepMs(gapMs);
  }
  return true;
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

}  // namespace phone_app
