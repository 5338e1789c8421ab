// The real libc functions the agent forwards to, bound at run time.
#ifndef ECOSOCK_AGENT_LIBC_TABLE_H
#define ECOSOCK_AGENT_LIBC_TABLE_H

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>

#include "vtx/export.h"

extern "C" {

// Slot order is the binding order.
struct LibcTable {
  int (*socket)(int domain, int type, int protocol);
  int (*connect)(int fd, const struct sockaddr* addr, socklen_t len);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t count);
  ssize_t (*recv)(int fd, void* buf, size_t len, int flags);
  ssize_t (*readv)(int fd, const struct iovec* iov, int iovcnt);
  ssize_t (*recvfrom)(int fd, void* buf, size_t len, int flags, struct sockaddr* src,
                      socklen_t* srcLen);
  ssize_t (*write)(int fd, const void* buf, size_t count);
  ssize_t (*send)(int fd, const void* buf, size_t len, int flags);
  ssize_t (*writev)(int fd, const struct iovec* iov, int iovcnt);
  ssize_t (*sendto)(int fd, const void* buf, size_t len, int flags, const struct sockaddr* dest,
                    socklen_t destLen);
  int (*getaddrinfo)(const char* node, const char* service, const struct addrinfo* hints,
                     struct addrinfo** res);
};

VTX_EXPORT extern LibcTable* libc;

// 0 when every function was bound, -1 otherwise (for good: never retried).
VTX_EXPORT int initializeTCPSessionAgent(void);

}  // extern "C"

#endif
