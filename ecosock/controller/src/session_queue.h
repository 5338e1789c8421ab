// What the controller knows about its agents: the connections each reported,
// who waits for a batch closure, and which agent sockets are open. Guarded by
// globalLock; every operation takes it for its own duration only.
#ifndef ECOSOCK_CONTROLLER_SESSION_QUEUE_H
#define ECOSOCK_CONTROLLER_SESSION_QUEUE_H

#include <pthread.h>
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "agent_output.h"

namespace ecosockd {

struct ConnectionEntry {
  int appId;
  int connId;
  std::string ip;
  int port;
  int timeout;
  int hits;
};

// An accepted agent socket: the epoch of its accept, so that work begun for
// one connection never reaches the next one given the same descriptor number,
// and what its socket has not taken yet.
struct OpenAgent {
  unsigned epoch;
  uid_t uid;  // of the peer that connected
  AgentOutput output;
};

// The agent's own poll limit: it never has more sessions than this, so more
// entries would only be stale or invented ones.
constexpr size_t kMaxConnectionsPerAgent = 1024;

struct SessionQueue {
  // Each agent's entries by connId (one entry per connId).
  std::map<int, std::map<int, ConnectionEntry>> connections;
  std::set<int> pendingBatchSet;
  int lastFlushTime = 0;
  // Agent sockets accepted and not yet closed.
  std::map<int, OpenAgent> openAgents;
  unsigned lastEpoch = 0;
  // Open agent sockets by the uid of their peer.
  std::map<uid_t, int> openPerUid;
};

constexpr int kRecordOk = 0;
constexpr int kRecordUnknownAgent = 2;
constexpr int kRecordAbsent = 3;
constexpr int kRecordFull = 4;  // the agent already has kMaxConnectionsPerAgent entries

extern pthread_mutex_t globalLock;

// Scoped hold of globalLock.
struct GlobalLockHold {
  GlobalLockHold() { pthread_mutex_lock(&globalLock); }
  ~GlobalLockHold() { pthread_mutex_unlock(&globalLock); }
  GlobalLockHold(const GlobalLockHold&) = delete;
  GlobalLockHold& operator=(const GlobalLockHold&) = delete;
};

// Created on first use; null only when it cannot be allocated.
SessionQueue* getSessionQueue();

int updateConnection(int appId, int connId, const char* ip, int port, int timeout);
int addConnection(int appId, int connId, const char* ip, int port, int timeout);
int ecosock_remove_connId(int appId, int connId);
// Drops the agent's whole record; the caller holds globalLock.
int removeApplication(SessionQueue* queue, int appId);
int addPending(int appId);

// Records an accepted agent socket whose peer runs as uid; with a
// perUidLimit above 0, false (recording nothing) when that many sockets of
// the uid are already open.
bool markAgentOpen(int appId, uid_t uid, int perUidLimit);
// The epoch of an open agent socket; 0 when appId is not open.
unsigned agentEpoch(int appId);
bool isAgentOpen(int appId);
std::vector<int> openAgentList();

// Closes an agent socket and forgets it everywhere in the same critical
// section, so no flush can write to the number once the kernel reuses it.
// With an epoch, only the connection of that epoch is closed.
void closeAgent(int appId, unsigned epoch = 0);
// The same, for callers that already hold globalLock.
void closeAgentLocked(SessionQueue* queue, int appId);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_SESSION_QUEUE_H
