// The selection check against the selected application names.
#include "app_selection.h"

#include <string.h>
#include <unistd.h>

#include "agent_state.h"
#include "proc_cmdline.h"
#include "ecosock/selected_apps.h"

bool isSelectedAppName(const char* name) {
  for (const SelectedApp& app : kSelectedApps) {
    if (strncmp(name, app.name, app.comparedLength) == 0) return true;
  }
  return false;
}

// Pid of the process one of whose threads is checking now, 0 when none. A
// lock here would be left held in a child forked during a check, and the
// child's first socket call would wait for it forever; a claim left by
// another process (a fork during a check) is simply taken over. A thread
// that finds its own process checking goes on without a check: the next
// socket call checks again while the process is not known as selected.
static int selectionClaim = 0;

static bool claimSelection(int self) {
  int owner = __atomic_load_n(&selectionClaim, __ATOMIC_ACQUIRE);
  if (owner == self) return false;
  return __atomic_compare_exchange_n(&selectionClaim, &owner, self, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED);
}

void checkSelectedApp() {
  int self = getpid();
  if (!claimSelection(self)) return;
  if (__atomic_load_n(&isAppChecked, __ATOMIC_ACQUIRE) == 0) {
    __atomic_store_n(&pid, self, __ATOMIC_RELAXED);
    // Read into a private buffer and published whole.
    char name[kProcNameSize];
    int count = readProcessName(self, name, sizeof name);
    memcpy(procName, name, sizeof name);
    if (count <= 0 || !isSelectedAppName(name)) {
      __atomic_store_n(&isAppProcess, -1, __ATOMIC_RELAXED);
    } else {
      __atomic_store_n(&isAppProcess, 0, __ATOMIC_RELAXED);
      __atomic_store_n(&isAppChecked, 1, __ATOMIC_RELEASE);
    }
  }
  __atomic_store_n(&selectionClaim, 0, __ATOMIC_RELEASE);
}
