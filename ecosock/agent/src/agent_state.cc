// Process-wide state of the agent.
#include "agent_state.h"

#include "libc_table.h"

extern "C" {

LibcTable* libc = nullptr;
int initializing = 0;
int initialized = 0;
int daemon_proc;
char procName[kProcNameSize];
int pid = -1;
int isAppChecked = 0;
int isAppProcess = 1;
int startECOSOCK = 0;
int enableECOSOCK = 0;
// Usable even before the binding initialises it again.
pthread_mutex_t schedLock = PTHREAD_MUTEX_INITIALIZER;
TCPSession* tcpConnList = nullptr;
int lastFd = -1;

}  // extern "C"
