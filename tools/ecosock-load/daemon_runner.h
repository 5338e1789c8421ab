// Starting and stopping an ecosockd binary for one measurement, so that one
// run can put several builds side by side.
#ifndef TOOLS_ECOSOCK_LOAD_DAEMON_RUNNER_H
#define TOOLS_ECOSOCK_LOAD_DAEMON_RUNNER_H

#include <sys/types.h>

#include <string>

// Starts the daemon at path (its log goes to /dev/null) and returns its pid
// once it answers a query on the protocol socket; -1 when it does not within
// 10 s.
pid_t startDaemon(const std::string& path);
void stopDaemon(pid_t pid);

#endif
