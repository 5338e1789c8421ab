// The built libecosock, loaded into a test process as a library of its own:
// its interposed functions are called through the pointers here, so the test
// harness itself keeps the real libc.
#ifndef ECOSOCK_AGENT_LOADED_AGENT_H
#define ECOSOCK_AGENT_LOADED_AGENT_H

#include <dlfcn.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string>

#include "dns_cache.h"
#include "notify_queue.h"
#include "tcp_session.h"

namespace ecosock_test {

// Holds pointers into the loaded library, for functions and variables alike. Only handle has a
// starting value, so nothing else may be used until Load has returned true. The variable pointers
// refer to the agent's live state, not to copies.
struct LoadedAgent {
  void* handle = nullptr;
  int (*socket)(int, int, int);
  int (*connect)(int, const struct sockaddr*, socklen_t);
  int (*close)(int);
  ssize_t (*read)(int, void*, size_t);
  ssize_t (*recv)(int, void*, size_t, int);
  ssize_t (*readv)(int, const struct iovec*, int);
  ssize_t (*recvfrom)(int, void*, size_t, int, struct sockaddr*, socklen_t*);
  ssize_t (*write)(int, const void*, size_t);
  ssize_t (*send)(int, const void*, size_t, int);
  ssize_t (*writev)(int, const struct iovec*, int);
  ssize_t (*sendto)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
  int (*getaddrinfo)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  int (*insertTCPSessionList)(TCPSession**, int);
  int* enableECOSOCK;
  int* isAppProcess;
  int* isAppChecked;
  int* startECOSOCK;
  int* gcSockfd;
  int* globalCloseCount;
  char* procName;
  TCPSession** tcpConnList;
  DNSCacheEntry** dnsCache;
  pthread_mutex_t* schedLock;

  // Looks up one symbol and stores its address as T. For a variable T is a pointer to it, so
  // tcpConnList needs a double pointer, while procName is a character array whose address already
  // is its first character. dlsym searches the library before its dependencies, so the agent's
  // socket is found ahead of libc's.
  template <typename T>
  bool Bind(const char* name, T* out) {
    *out = reinterpret_cast<T>(dlsym(handle, name));
    return *out != nullptr;
  }

  bool Load() {
    // RTLD_LOCAL keeps the agent's socket, read and the like from being used to resolve symbols of
    // libraries loaded later; RTLD_NOW makes an unresolved function fail here and not at its first
    // call.
    handle = dlopen(ECOSOCK_SO, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    // The chain stops at the first missing symbol, which leaves the pointers after it unset.
    return Bind("socket", &socket) && Bind("connect", &connect) && Bind("close", &close) &&
           Bind("read", &read) && Bind("recv", &recv) && Bind("readv", &readv) &&
           Bind("recvfrom", &recvfrom) && Bind("write", &write) && Bind("send", &send) &&
           Bind("writev", &writev) && Bind("sendto", &sendto) &&
           Bind("getaddrinfo", &getaddrinfo) &&
           Bind("insertTCPSessionList", &insertTCPSessionList) &&
           Bind("enableECOSOCK", &enableECOSOCK) && Bind("isAppProcess", &isAppProcess) &&
           Bind("isAppChecked", &isAppChecked) && Bind("startECOSOCK", &startECOSOCK) &&
           Bind("gcSockfd", &gcSockfd) && Bind("globalCloseCount", &globalCloseCount) &&
           Bind("procName", &procName) && Bind("tcpConnList", &tcpConnList) &&
           Bind("dnsCache", &dnsCache) && Bind("schedLock", &schedLock);
  }

  // The acquire load makes writes done before a releasing store of the flag visible to the caller.
  int Enabled() const { return __atomic_load_n(enableECOSOCK, __ATOMIC_ACQUIRE); }

  // The session of fd copied under the agent's lock (its ip as *ip, "" when
  // null); false when there is none.
  bool Find(int fd, TCPSession* out, std::string* ip = nullptr) {
    pthread_mutex_lock(schedLock);
    bool found = false;
    for (TCPSession* s = *tcpConnList; s != nullptr && !found; s = s->next) {
      if (s->sockfd == fd) {
        *out = *s;
        // The text is copied while the lock is held, and the copied record's pointers are then
        // cleared, so the caller keeps nothing that points into the list.
        if (ip != nullptr) *ip = s->ip != nullptr ? s->ip : "";
        out->ip = nullptr;
        out->domain = nullptr;
        out->next = nullptr;
        found = true;
      }
    }
    pthread_mutex_unlock(schedLock);
    return found;
  }
};

}  // namespace ecosock_test

#endif
