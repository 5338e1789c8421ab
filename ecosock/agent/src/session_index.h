// Per-descriptor index of the tracked sessions: the interposed calls learn
// without a system call or a lock whether a descriptor is a tracked socket.
#ifndef ECOSOCK_AGENT_SESSION_INDEX_H
#define ECOSOCK_AGENT_SESSION_INDEX_H

#include "tcp_session.h"

// Descriptors at or above this are not indexed and take the list walk.
constexpr int kSessionIndexSize = 65536;

// Caller holds schedLock for these three.
void indexSession(TCPSession* session);
// Drops session from the index; another session of the same descriptor
// still in the list takes its place.
void unindexSession(TCPSession* head, TCPSession* session);
// The session of fd, as findTCPSession would give it.
TCPSession* indexedSession(TCPSession* head, int fd);

// Lock-free: false only when fd surely has no session.
bool mayBeTrackedSocket(int fd);
// Lock-free: false when fd surely has a session (so it is a socket).
bool needsSocketCheck(int fd);

// The guard timer of fd is armed (or about to be): traffic then only notes
// its time, and the timer, when it fires, runs on for what is left of the
// guard timeout since that time. Only a first restart needs a notification.
bool markTimerRestartPending(int fd);  // true when it was not pending yet
void clearTimerRestartPending(int fd);
// fd is being closed by the application: the state monitor must not poll
// it, since a poll holds the socket open (its FIN waits for the poll to
// end). Lock-free; a mark of a descriptor beyond the index marks all those.
void markClosing(int fd);
void clearClosing(int fd);
bool isClosing(int fd);
// Changes at every close of fd (of any descriptor beyond the index) and at
// every batch close of its session: what a poll reports for a descriptor
// whose epoch changed meanwhile is of a closed socket or an ended session,
// or of another socket that took its number.
unsigned closeEpoch(int fd);
// fd's session ended while fd stays open (a batch close): the application's
// later close finds no session and marks nothing, yet frees the number for
// its next socket. The epoch moves here instead. Lock-free.
void moveCloseEpoch(int fd);

// Caller holds schedLock for these two. Milliseconds of the transfer times.
void noteGuardRestart(int fd, long long nowMs);
// When fd's traffic last restarted its guard countdown; -1 when unknown.
long long lastGuardRestart(int fd);

// Caller holds schedLock for these three. An expiry is handed on by
// descriptor alone; the scheduler may take it after the application closed
// the descriptor and a new session took its number, and must not mark that
// one for the old session's idleness.
void beginSessionOf(int fd);          // a new session holds fd
void noteCountdownExpired(int fd);    // fd's session's countdown is over
bool expiryOutlivedSession(int fd);   // fd's last expiry is of an earlier session

#endif
