// The common prologue of the interposed functions.
#ifndef ECOSOCK_AGENT_CALL_PROLOGUE_H
#define ECOSOCK_AGENT_CALL_PROLOGUE_H

#include <errno.h>
#include <string.h>

#include "agent_state.h"
#include "libc_table.h"

// The binding runs in "zygote" and in processes that have not named
// themselves yet, and joins one that another thread has begun.
inline bool bindingWanted() {
  if (__atomic_load_n(&initializing, __ATOMIC_ACQUIRE) != 0) return true;
  return procName[0] == '\0' || strcmp(procName, "zygote") == 0;
}

// The real function of slot, or null with errno EAGAIN.
template <typename Fn>
inline Fn realFunction(Fn LibcTable::*slot) {
  if (__atomic_load_n(&initialized, __ATOMIC_ACQUIRE) == 0 && bindingWanted()) {
    initializeTCPSessionAgent();
  }
  LibcTable* table = __atomic_load_n(&libc, __ATOMIC_ACQUIRE);
  Fn fn = table != nullptr ? table->*slot : nullptr;
  if (fn == nullptr) errno = EAGAIN;
  return fn;
}

inline bool trackingOn() { return __atomic_load_n(&enableECOSOCK, __ATOMIC_ACQUIRE) == 1; }

#endif
