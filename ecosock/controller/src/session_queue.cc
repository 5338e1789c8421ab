// The connection record, the pending batch set and the open agent sockets.
#include "session_queue.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "accept_backlog.h"
#include "controller_log.h"

namespace ecosockd {

pthread_mutex_t globalLock = PTHREAD_MUTEX_INITIALIZER;

SessionQueue* getSessionQueue() {
  static SessionQueue* instance = new (std::nothrow) SessionQueue();
  return instance;
}

static ConnectionEntry* findEntry(std::vector<ConnectionEntry>& entries, int connId) {
  for (ConnectionEntry& entry : entries) {
    if (entry.connId == connId) return &entry;
  }
  return nullptr;
}

int updateConnection(int appId, int connId, const char* /*ip*/, int port, int timeout) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  auto agent = queue->connections.find(appId);
  if (agent == queue->connections.end()) return kRecordUnknownAgent;
  ConnectionEntry* entry = findEntry(agent->second, connId);
  if (entry == nullptr) return kRecordAbsent;
  if (port != 0) entry->port = port;
  if (timeout != 0) entry->timeout = timeout;
  entry->hits += 1;
  return kRecordOk;
}

int addConnection(int appId, int connId, const char* ip, int port, int timeout) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  queue->connections[appId].push_back(
      ConnectionEntry{appId, connId, ip != nullptr ? ip : "", port, timeout, 2});
  return kRecordOk;
}

int ecosock_remove_connId(int appId, int connId) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  auto agent = queue->connections.find(appId);
  if (agent == queue->connections.end()) {
    GC_LOG("AppId[%d], ConnId[%d] Not found", appId, connId);
    return kRecordUnknownAgent;
  }
  std::vector<ConnectionEntry>& entries = agent->second;
  auto entry = std::find_if(entries.begin(), entries.end(),
                            [connId](const ConnectionEntry& e) { return e.connId == connId; });
  if (entry == entries.end()) return kRecordAbsent;
  entries.erase(entry);
  return kRecordOk;
}

int removeApplication(SessionQueue* queue, int appId) {
  auto agent = queue->connections.find(appId);
  if (agent == queue->connections.end()) return kRecordUnknownAgent;
  bool empty = agent->second.empty();
  queue->connections.erase(agent);
  return empty ? kRecordAbsent : kRecordOk;
}

int addPending(int appId) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  queue->pendingBatchSet.insert(appId);
  return kRecordOk;
}

void markAgentOpen(int appId) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return;
  GlobalLockHold hold;
  queue->lastEpoch += queue->lastEpoch + 1 == 0 ? 2 : 1;
  queue->openAgents[appId] = OpenAgent{queue->lastEpoch, AgentOutput()};
}

unsigned agentEpoch(int appId) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return 0;
  GlobalLockHold hold;
  auto agent = queue->openAgents.find(appId);
  return agent == queue->openAgents.end() ? 0 : agent->second.epoch;
}

bool isAgentOpen(int appId) { return agentEpoch(appId) != 0; }

std::vector<int> openAgentList() {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return {};
  GlobalLockHold hold;
  std::vector<int> agents;
  for (const auto& agent : queue->openAgents) agents.push_back(agent.first);
  return agents;
}

void closeAgentLocked(SessionQueue* queue, int appId) {
  removeApplication(queue, appId);
  queue->pendingBatchSet.erase(appId);
  queue->openAgents.erase(appId);
  close(appId);
  resumeStalledBacklog();
}

void closeAgent(int appId, unsigned epoch) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) {
    close(appId);
    resumeStalledBacklog();
    return;
  }
  GlobalLockHold hold;
  if (epoch != 0) {
    auto agent = queue->openAgents.find(appId);
    if (agent == queue->openAgents.end() || agent->second.epoch != epoch) return;
  }
  closeAgentLocked(queue, appId);
}

}  // namespace ecosockd
