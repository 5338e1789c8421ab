// The descriptor pairs the cost benchmark writes to and reads from.
#ifndef ECOSOCK_E2E_BENCH_TRANSPORTS_H
#define ECOSOCK_E2E_BENCH_TRANSPORTS_H

#include <stddef.h>

struct Transport {
  const char* name;
  int writeFd;
  int readFd;
};

struct Transports {
  Transport items[3];
  size_t count;
};

// A socket pair, a pipe and a loopback TCP connection. With sessions >= 0 it
// waits for the agent to track and opens that many TCP sessions, the
// connection measured among them. 0, or -1 with a message.
int openTransports(Transports* transports, int sessions);

// One write of a byte and its read, through libc itself or through whatever
// the process's calls resolve to (the agent when it is preloaded).
void roundTrip(const Transport* transport, bool direct);

#endif  // ECOSOCK_E2E_BENCH_TRANSPORTS_H
