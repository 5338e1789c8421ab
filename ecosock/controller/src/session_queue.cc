// The connection record, the pending batch set and the open agent sockets.
#include "session_queue.h"

#include <unistd.h>

#include <new>

#include "accept_backlog.h"
#include "controller_log.h"

namespace ecosockd {

pthread_mutex_t globalLock = PTHREAD_MUTEX_INITIALIZER;

SessionQueue* getSessionQueue() {
  static SessionQueue* instance = new (std::nothrow) SessionQueue();
  return instance;
}

int updateConnection(int appId, int connId, const char* /*ip*/, int port, int timeout) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  auto agent = queue->connections.find(appId);
  if (agent == queue->connections.end()) return kRecordUnknownAgent;
  auto entry = agent->second.find(connId);
  if (entry == agent->second.end()) return kRecordAbsent;
  if (port != 0) entry->second.port = port;
  if (timeout != 0) entry->second.timeout = timeout;
  entry->second.hits += 1;
  return kRecordOk;
}

int addConnection(int appId, int connId, const char* ip, int port, int timeout) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return kRecordUnknownAgent;
  GlobalLockHold hold;
  std::map<int, ConnectionEntry>& entries = queue->connections[appId];
  if (entries.size() >= kMaxConnectionsPerAgent && entries.count(connId) == 0) return kRecordFull;
  entries[connId] = ConnectionEntry{appId, connId, ip != nullptr ? ip : "", port, timeout, 2};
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
  if (agent->second.erase(connId) == 0) return kRecordAbsent;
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

static void forgetOpenAgent(SessionQueue* queue, std::map<int, OpenAgent>::iterator agent) {
  auto count = queue->openPerUid.find(agent->second.uid);
  if (count != queue->openPerUid.end() && --count->second <= 0) queue->openPerUid.erase(count);
  queue->openAgents.erase(agent);
}

bool markAgentOpen(int appId, uid_t uid, int perUidLimit) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return false;
  GlobalLockHold hold;
  auto earlier = queue->openAgents.find(appId);
  if (earlier != queue->openAgents.end()) forgetOpenAgent(queue, earlier);
  int& open = queue->openPerUid[uid];
  if (perUidLimit > 0 && open >= perUidLimit) return false;
  open += 1;
  queue->lastEpoch += queue->lastEpoch + 1 == 0 ? 2 : 1;
  queue->openAgents[appId] = OpenAgent{queue->lastEpoch, uid, AgentOutput()};
  return true;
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
  auto agent = queue->openAgents.find(appId);
  if (agent != queue->openAgents.end()) forgetOpenAgent(queue, agent);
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
