// The peer check at accept, with the credentials the kernel recorded when the
// peer connected (SO_PEERCRED), so nothing the peer sends can change them.
#include "peer_admission.h"

#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "accept_backlog.h"
#include "controller_log.h"
#include "log_budget.h"
#include "package_list.h"
#include "session_queue.h"

namespace ecosockd {

constexpr unsigned kRefusalLinesPerSecond = 1;

// Both threads accept.
static pthread_mutex_t refusalLogLock = PTHREAD_MUTEX_INITIALIZER;
static LogBudget refusalLog;

static void refuse(int fd, const struct ucred& peer, const char* why) {
  close(fd);
  resumeStalledBacklog();
  pthread_mutex_lock(&refusalLogLock);
  unsigned leftOut = 0;
  bool log = takeLogTurn(&refusalLog, kRefusalLinesPerSecond, &leftOut);
  pthread_mutex_unlock(&refusalLogLock);
  if (!log) return;
  char tail[48];
  formatLeftOut(tail, sizeof tail, leftOut);
  GC_LOG_AS("admitPeer", "Refused peer uid[%d] pid[%d]: %s%s", static_cast<int>(peer.uid),
            static_cast<int>(peer.pid), why, tail);
}

bool admitPeer(int fd) {
  struct ucred peer = {0, static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
    refuse(fd, peer, "no credentials");
    return false;
  }
  if (peer.uid == kRootUid || peer.uid == kSystemUid) {
    if (markAgentOpen(fd, peer.uid, 0)) return true;
    refuse(fd, peer, "no memory");
    return false;
  }
  if (!isSelectedAppId(peer.uid % kUserOffset)) {
    refuse(fd, peer, "not a selected application");
    return false;
  }
  if (!markAgentOpen(fd, peer.uid, kMaxAgentsPerUid)) {
    char why[48];
    snprintf(why, sizeof why, "%d connections of its uid open", kMaxAgentsPerUid);
    refuse(fd, peer, why);
    return false;
  }
  return true;
}

}  // namespace ecosockd
