// The selection check against the selected application names.
#include "app_selection.h"

#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include "agent_state.h"
#include "proc_cmdline.h"
#include "selected_apps.h"

bool isSelectedAppName(const char* name) {
  for (const SelectedApp& app : kSelectedApps) {
    if (strncmp(name, app.name, app.comparedLength) == 0) return true;
  }
  return false;
}

// Several threads may make their first socket call at once; the name is
// read into a private buffer and published whole.
static pthread_mutex_t selectionLock = PTHREAD_MUTEX_INITIALIZER;

void checkSelectedApp() {
  pthread_mutex_lock(&selectionLock);
  if (__atomic_load_n(&isAppChecked, __ATOMIC_ACQUIRE) == 0) {
    int self = getpid();
    __atomic_store_n(&pid, self, __ATOMIC_RELAXED);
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
  pthread_mutex_unlock(&selectionLock);
}
