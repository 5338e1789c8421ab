// Per-descriptor index of the tracked sessions.
#include "session_index.h"

namespace {

TCPSession* sessionByFd[kSessionIndexSize];
unsigned char restartPending[kSessionIndexSize];
long long restartTimeMs[kSessionIndexSize];
// Sessions begun on each descriptor, and which of them last expired (0: no
// expiry seen since the descriptor's first session).
unsigned sessionsBegun[kSessionIndexSize];
unsigned expiredSession[kSessionIndexSize];
// Closes under way, and closes begun, per descriptor; the last entry counts
// those of every descriptor beyond the index.
int closing[kSessionIndexSize + 1];
unsigned closesBegun[kSessionIndexSize + 1];

bool indexed(int fd) { return fd >= 0 && fd < kSessionIndexSize; }

int closeSlot(int fd) { return indexed(fd) ? fd : kSessionIndexSize; }

}  // namespace

void indexSession(TCPSession* session) {
  if (indexed(session->sockfd)) {
    __atomic_store_n(&sessionByFd[session->sockfd], session, __ATOMIC_RELEASE);
  }
}

void unindexSession(TCPSession* head, TCPSession* session) {
  int fd = session->sockfd;
  if (!indexed(fd) || __atomic_load_n(&sessionByFd[fd], __ATOMIC_RELAXED) != session) return;
  TCPSession* next = nullptr;
  for (TCPSession* s = head; s != nullptr && next == nullptr; s = s->next) {
    if (s != session && s->sockfd == fd) next = s;
  }
  __atomic_store_n(&sessionByFd[fd], next, __ATOMIC_RELEASE);
}

TCPSession* indexedSession(TCPSession* head, int fd) {
  if (indexed(fd)) return __atomic_load_n(&sessionByFd[fd], __ATOMIC_RELAXED);
  return findTCPSession(head, fd);
}

bool mayBeTrackedSocket(int fd) {
  if (!indexed(fd)) return fd >= 0;
  return __atomic_load_n(&sessionByFd[fd], __ATOMIC_RELAXED) != nullptr;
}

bool needsSocketCheck(int fd) {
  return !indexed(fd) || __atomic_load_n(&sessionByFd[fd], __ATOMIC_RELAXED) == nullptr;
}

bool markTimerRestartPending(int fd) {
  if (!indexed(fd)) return true;
  if (__atomic_load_n(&restartPending[fd], __ATOMIC_ACQUIRE) != 0) return false;
  return __atomic_exchange_n(&restartPending[fd], 1, __ATOMIC_ACQ_REL) == 0;
}

void clearTimerRestartPending(int fd) {
  if (indexed(fd)) __atomic_store_n(&restartPending[fd], 0, __ATOMIC_RELEASE);
}

void noteGuardRestart(int fd, long long nowMs) {
  if (indexed(fd)) restartTimeMs[fd] = nowMs;
}

long long lastGuardRestart(int fd) { return indexed(fd) ? restartTimeMs[fd] : -1; }

void beginSessionOf(int fd) {
  if (indexed(fd)) sessionsBegun[fd] += 1;
}

void noteCountdownExpired(int fd) {
  // Kept one above the session count, so that 0 stays "none".
  if (indexed(fd)) expiredSession[fd] = sessionsBegun[fd] + 1;
}

bool expiryOutlivedSession(int fd) {
  if (!indexed(fd) || expiredSession[fd] == 0) return false;
  return expiredSession[fd] != sessionsBegun[fd] + 1;
}

void markClosing(int fd) {
  int slot = closeSlot(fd);
  // Closing before the epoch moves: whoever reads the epoch and then sees the
  // descriptor not closing has an epoch that the close will still change.
  __atomic_fetch_add(&closing[slot], 1, __ATOMIC_SEQ_CST);
  moveCloseEpoch(fd);
}

void moveCloseEpoch(int fd) { __atomic_fetch_add(&closesBegun[closeSlot(fd)], 1, __ATOMIC_SEQ_CST); }

void clearClosing(int fd) { __atomic_fetch_sub(&closing[closeSlot(fd)], 1, __ATOMIC_SEQ_CST); }

bool isClosing(int fd) { return __atomic_load_n(&closing[closeSlot(fd)], __ATOMIC_SEQ_CST) != 0; }

unsigned closeEpoch(int fd) { return __atomic_load_n(&closesBegun[closeSlot(fd)], __ATOMIC_SEQ_CST); }
