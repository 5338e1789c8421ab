// Calls through the bound real functions. An unbound slot fails the way the
// agent's exported functions do: -1 with EAGAIN.
#ifndef ECOSOCK_AGENT_REAL_LIBC_H
#define ECOSOCK_AGENT_REAL_LIBC_H

#include <errno.h>

#include "libc_table.h"

template <typename Fn>
inline Fn boundSlot(Fn LibcTable::*slot) {
  Fn fn = libc != nullptr ? libc->*slot : nullptr;
  if (fn == nullptr) errno = EAGAIN;
  return fn;
}

inline int realSocket(int domain, int type, int protocol) {
  auto fn = boundSlot(&LibcTable::socket);
  return fn != nullptr ? fn(domain, type, protocol) : -1;
}

inline int realConnect(int fd, const struct sockaddr* addr, socklen_t len) {
  auto fn = boundSlot(&LibcTable::connect);
  return fn != nullptr ? fn(fd, addr, len) : -1;
}

inline int realClose(int fd) {
  auto fn = boundSlot(&LibcTable::close);
  return fn != nullptr ? fn(fd) : -1;
}

inline ssize_t realRead(int fd, void* buf, size_t count) {
  auto fn = boundSlot(&LibcTable::read);
  return fn != nullptr ? fn(fd, buf, count) : -1;
}

inline ssize_t realSend(int fd, const void* buf, size_t len, int flags) {
  auto fn = boundSlot(&LibcTable::send);
  return fn != nullptr ? fn(fd, buf, len, flags) : -1;
}

#endif
