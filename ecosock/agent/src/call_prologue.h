// The common prologue of the interposed functions.
#ifndef ECOSOCK_AGENT_CALL_PROLOGUE_H
#define ECOSOCK_AGENT_CALL_PROLOGUE_H

#include <errno.h>

#include "agent_state.h"
#include "libc_table.h"

// The real function of slot, or null with errno EAGAIN.
//
// Until the binding has succeeded every call goes to it: it runs once, and a
// call that comes while another thread binds waits for the complete table.
// procName is not consulted: it is only ever set after the binding (by the
// selection check), so "empty or zygote" holds whenever the binding has not
// run yet, and reading it here would race with that check.
template <typename Fn>
inline Fn realFunction(Fn LibcTable::*slot) {
  if (__atomic_load_n(&initialized, __ATOMIC_ACQUIRE) == 0) initializeTCPSessionAgent();
  LibcTable* table = __atomic_load_n(&libc, __ATOMIC_ACQUIRE);
  Fn fn = table != nullptr ? table->*slot : nullptr;
  if (fn == nullptr) errno = EAGAIN;
  return fn;
}

inline bool trackingOn() { return __atomic_load_n(&enableECOSOCK, __ATOMIC_ACQUIRE) == 1; }

#endif
