// Binding the real socket functions of "/system/lib/libc.so".
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>

#include "agent_log.h"
#include "agent_state.h"
#include "libc_table.h"

static const char kLibcPath[] = "/system/lib/libc.so";

template <typename Fn>
static bool bindSlot(void* handle, const char* name, Fn* slot) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    ECOSOCK_LOGE("[%s] Error in preloading %s system call", "initializeTCPSessionAgent", name);
    return false;
  }
  *slot = reinterpret_cast<Fn>(symbol);
  return true;
}

static bool bindAll(void* handle, LibcTable* table) {
  // Table order; the slots bound before a missing name stay usable.
  return bindSlot(handle, "socket", &table->socket) &&
         bindSlot(handle, "connect", &table->connect) &&
         bindSlot(handle, "close", &table->close) && bindSlot(handle, "read", &table->read) &&
         bindSlot(handle, "recv", &table->recv) && bindSlot(handle, "readv", &table->readv) &&
         bindSlot(handle, "recvfrom", &table->recvfrom) &&
         bindSlot(handle, "write", &table->write) && bindSlot(handle, "send", &table->send) &&
         bindSlot(handle, "writev", &table->writev) &&
         bindSlot(handle, "sendto", &table->sendto) &&
         bindSlot(handle, "getaddrinfo", &table->getaddrinfo);
}

// The binding's own log lines may come back into the interposed functions on
// the binding thread; those must not wait for the binding to finish.
static __thread bool bindingOnThisThread;
static pthread_once_t bindingOnce = PTHREAD_ONCE_INIT;
static int bindingResult = -1;

static int bindRealFunctions() {
  __atomic_store_n(&initializing, 1, __ATOMIC_RELAXED);
  daemon_proc = 0;
  LibcTable* table = static_cast<LibcTable*>(calloc(1, sizeof(LibcTable)));
  __atomic_store_n(&libc, table, __ATOMIC_RELEASE);
  if (table == nullptr) {
    ECOSOCK_LOGE("[%s] Error in allocating memory for LIBC object", "initializeTCPSessionAgent");
    return -1;
  }
  // The table keeps pointers into the library after the handle is closed, so
  // closing must never unload it (it may be another file than the libc the
  // process already runs on).
  void* handle = dlopen(kLibcPath, RTLD_LAZY | RTLD_NODELETE);
  if (handle == nullptr) {
    ECOSOCK_LOGE("[%s] Error in preloading LIBC shared library", "initializeTCPSessionAgent");
    return -1;
  }
  if (!bindAll(handle, table)) {
    dlclose(handle);
    return -1;
  }
  // schedLock is statically initialised; initialising it again here could
  // reset it under a thread that already holds it.
  __atomic_store_n(&initialized, 1, __ATOMIC_RELEASE);
  __atomic_store_n(&initializing, 0, __ATOMIC_RELAXED);
  dlclose(handle);
  return 0;
}

static void bindOnce() {
  bindingOnThisThread = true;
  bindingResult = bindRealFunctions();
  bindingOnThisThread = false;
}

// Once per process, however many threads make their first call at once; the
// others wait until the table is complete. The library binds as it is loaded
// (agent_load.cc), so in an application the calls find the table complete.
extern "C" int initializeTCPSessionAgent(void) {
  if (bindingOnThisThread) return -1;
  pthread_once(&bindingOnce, bindOnce);
  return bindingResult;
}
