// libc's own read and write are taken from libc's handle, which the agent's
// preloaded exports do not shadow.
#include "bench_transports.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
ReadFn libcRead;
WriteFn libcWrite;

int bindLibc() {
  // RTLD_NOLOAD yields a handle only for the copy already in the process, so the baseline runs in
  // the same libc the program uses.
  void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (libc == nullptr) return -1;
  libcRead = reinterpret_cast<ReadFn>(dlsym(libc, "read"));
  libcWrite = reinterpret_cast<WriteFn>(dlsym(libc, "write"));
  return libcRead != nullptr && libcWrite != nullptr ? 0 : -1;
}

// Tracking starts once the agent's scheduler is up, after the first socket.
bool waitForTracking() {
  // Null when no loaded library exports the flag; the loop then ends at once instead of waiting
  // out its 500 polls of 10 ms.
  const int* enabled = static_cast<const int*>(dlsym(RTLD_DEFAULT, "enableECOSOCK"));
  for (int waited = 0; enabled != nullptr && waited < 5000; waited += 10) {
    if (__atomic_load_n(enabled, __ATOMIC_ACQUIRE) == 1) return true;
    usleep(10 * 1000);
  }
  return false;
}

int listenOnLoopback(struct sockaddr_in* addr) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  memset(addr, 0, sizeof *addr);
  addr->sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &addr->sin_addr);
  // The port is still zero here, so the kernel picks a free one, and getsockname writes it back
  // into addr for the clients to connect to.
  socklen_t length = sizeof *addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr) != 0 ||
      listen(fd, 1024) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(addr), &length) != 0) {
    return -1;
  }
  return fd;
}

// A connected client (a session when tracked) and its accepted peer.
int connectOne(int listenFd, const struct sockaddr_in& addr, int* peer) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return -1;
  *peer = accept(listenFd, nullptr, nullptr);
  return *peer >= 0 ? fd : -1;
}

// Both ends of a session live in this process, so 1,000 sessions take about 2,000 descriptors. A
// failure here is not reported; it shows later as a session that cannot be opened.
void raiseDescriptorLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int openTransports(Transports* transports, int sessions) {
  if (bindLibc() != 0) {
    fprintf(stderr, "libc's read and write not found\n");
    return -1;
  }
  raiseDescriptorLimit();
  struct sockaddr_in addr;
  int listenFd = listenOnLoopback(&addr);  // the first socket: the agent starts here
  if (listenFd < 0) return -1;
  if (sessions >= 0 && !waitForTracking()) {
    fprintf(stderr, "the agent did not start tracking\n");
    return -1;
  }
  int peer = -1;
  // Connected only after the wait, so that a tracking agent sees it from the start. It counts as
  // the first session: for 100 the loop opens 99 more, and for -1, 0 or 1 none. Those others stay
  // open for the whole measurement.
  int client = connectOne(listenFd, addr, &peer);
  for (int i = 1; i < sessions; ++i) {
    int otherPeer;
    if (connectOne(listenFd, addr, &otherPeer) < 0) {
      fprintf(stderr, "session %d could not be opened\n", i);
      return -1;
    }
  }
  int pair[2], pipeFds[2];
  if (client < 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0 || pipe(pipeFds) != 0) return -1;
  transports->items[0] = {"socketpair", pair[0], pair[1]};
  // A pipe is written at index 1 and read at index 0, hence the swapped order.
  transports->items[1] = {"pipe", pipeFds[1], pipeFds[0]};
  transports->items[2] = {"tcp", client, peer};
  transports->count = 3;
  return 0;
}

// One thread can do both halves because the byte waits in the kernel's buffer between them, and
// each trip leaves that buffer empty for the next.
void roundTrip(const Transport* transport, bool direct) {
  char byte = 'x';
  if (direct) {
    libcWrite(transport->writeFd, &byte, 1);
    libcRead(transport->readFd, &byte, 1);
  } else {
    write(transport->writeFd, &byte, 1);
    read(transport->readFd, &byte, 1);
  }
}
