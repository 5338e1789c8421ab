// Who may talk to the controller: the agents of the selected applications,
// and root and system, which run the engineers' tools.
#ifndef ECOSOCK_CONTROLLER_ADMISSION_PEER_ADMISSION_H
#define ECOSOCK_CONTROLLER_ADMISSION_PEER_ADMISSION_H

#include <sys/types.h>

namespace ecosockd {

constexpr uid_t kRootUid = 0;
constexpr uid_t kSystemUid = 1000;
// An application has one agent per process; more connections than this from
// one uid serve only to use up the daemon's descriptors.
constexpr int kMaxAgentsPerUid = 16;

// Checks the peer of a socket just accepted. An admitted peer's socket is
// recorded as an open agent and true returned; any other is closed at once
// and logged (at most a line a second, counting the lines left out).
bool admitPeer(int fd);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_ADMISSION_PEER_ADMISSION_H
