// Queuing each agent's messages and writing them when its socket has room.
#include "agent_delivery.h"

#include <string>

#include "controller_log.h"
#include "ecosock/protocol.h"

namespace ecosockd {

// Giving an agent up loses its unsent messages; the first of them is the
// write that failed, logged as its sender logs a failed write.
static void giveUpAgent(SessionQueue* queue, int appId, const AgentOutput& output) {
  ecosock::Message msg;
  ecosock::parseLine(firstUnsentMessage(output).c_str(), &msg);
  if (msg.code == ecosock::kMsgQueryTimeout) {
    GC_LOG_AS("__queryTimeout", "Write failed, appId[%d], sock_fd[%d], IP[%s], Port[%d], timeout[%d]",
              appId, msg.connId, msg.ip, msg.port, msg.timeout);
  } else {
    GC_LOG_AS("ecosock_multicast_BatchClosure", "Write failed");
  }
  closeAgentLocked(queue, appId);
}

void queueForAgentLocked(SessionQueue* queue, int appId, const char* text, size_t length) {
  auto agent = queue->openAgents.find(appId);
  if (agent == queue->openAgents.end()) return;
  AgentOutput& output = agent->second.output;
  if (!appendOutput(&output, text, length)) giveUpAgent(queue, appId, output);
}

void sendToAgentLocked(SessionQueue* queue, int appId) {
  auto agent = queue->openAgents.find(appId);
  if (agent == queue->openAgents.end()) return;
  AgentOutput& output = agent->second.output;
  if (writeOutput(appId, &output) == kOutputBroken) giveUpAgent(queue, appId, output);
}

void queueForAgent(int appId, const char* text, size_t length) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return;
  GlobalLockHold hold;
  queueForAgentLocked(queue, appId, text, length);
}

void sendToAgent(int appId) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) return;
  GlobalLockHold hold;
  sendToAgentLocked(queue, appId);
}

}  // namespace ecosockd
