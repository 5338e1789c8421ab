// What the agent does as the library is loaded, before any code of the
// application runs (no thread of the application can fork or call a socket
// function yet), and as the process ends.
#include <pthread.h>

#include "agent_process.h"
#include "agent_threads.h"
#include "cache_dump_request.h"
#include "libc_table.h"

namespace {

void startChild() {
  noteMemoryOwner();
  stopTrackingInChild();
}

// The real functions are bound here, so that no later call has to open a
// library (a fork from a library constructor holds the loader's lock), and
// the fork handler is in place before the agent has threads to lose.
__attribute__((constructor)) void startAgentLibrary() {
  noteMemoryOwner();
  pthread_atfork(nullptr, nullptr, startChild);
  initializeTCPSessionAgent();
}

// The monitor's thread writes the cache file a moment after a server close
// is learnt; an application that ends right after its last close must not
// lose what that close taught.
__attribute__((destructor)) void endAgentLibrary() { finishCacheDumps(); }

}  // namespace
