// One read per data signal, cut into CR LF lines, each parsed and handled in
// the order it arrived.
#include "data_request.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <map>

#include "agent_delivery.h"
#include "controller_log.h"
#include "ecosock/protocol.h"
#include "handlers.h"
#include "log_budget.h"
#include "session_queue.h"

namespace ecosockd {

// Each agent connection's unfinished line, and its budget of parse-failure
// lines: any agent can send bad lines far faster than a log should take
// them. Only the worker reads agent sockets, so only it touches these; a
// connection of a new epoch (the number reused after a close) starts afresh.
struct AgentFramer {
  unsigned epoch;
  ecosock::LineFramer framer;
  LogBudget parseFailures;
};
static std::map<int, AgentFramer> agentFramers;

constexpr unsigned kParseFailureLinesPerSecond = 5;

static void logParseFailure(int appId) {
  auto agent = agentFramers.find(appId);
  unsigned leftOut = 0;
  if (agent != agentFramers.end() &&
      !takeLogTurn(&agent->second.parseFailures, kParseFailureLinesPerSecond, &leftOut)) {
    return;
  }
  char tail[48];
  formatLeftOut(tail, sizeof tail, leftOut);
  GC_LOG_AS("parseProtocol", "Parsing Message failed, appId[%d]%s", appId, tail);
}

// The count left out when the connection ends, so none goes unmentioned.
static void logParseFailuresLeftOut(int appId, const AgentFramer& agent) {
  if (agent.parseFailures.leftOut == 0) return;
  GC_LOG_AS("parseProtocol", "%u more parsing failures not logged, appId[%d]",
            agent.parseFailures.leftOut, appId);
}

int parseProtocol(int appId, const char* line) {
  ecosock::Message msg;
  if (ecosock::parseLine(line, &msg) != ecosock::kParseOk) {
    logParseFailure(appId);
    return -1;
  }
  switch (msg.code) {
    case ecosock::kMsgQueryTimeout:
      return __queryTimeout(appId, msg.connId, msg.ip, msg.port);
    case ecosock::kMsgUpdateTimeout:
      return __updateTimeout(appId, msg.connId, msg.ip, msg.port, msg.timeout);
    case ecosock::kMsgRegisterBatchClose:
      return __registerBatchClose(appId, msg.interArrivalTime, msg.pid);
    case ecosock::kMsgDeregisterConnection:
      return __deregisterTCPSession(appId, msg.connId, msg.pid);
    default:
      return 0;
  }
}

struct ReadContext {
  int appId;
  unsigned epoch;
};

static void handleLine(const char* line, void* context) {
  const ReadContext* read = static_cast<const ReadContext*>(context);
  // A handler may have closed the agent on a failed write; the rest of its
  // read must not reach whoever gets the descriptor number next.
  if (agentEpoch(read->appId) != read->epoch) return;
  parseProtocol(read->appId, line);
}

static ecosock::LineFramer* framerFor(int appId, unsigned epoch) {
  auto found = agentFramers.try_emplace(appId);
  AgentFramer& entry = found.first->second;
  if (found.second || entry.epoch != epoch) {
    if (!found.second) logParseFailuresLeftOut(appId, entry);
    entry.epoch = epoch;
    ecosock::initLineFramer(&entry.framer, ecosock::kControllerReadSize);
    entry.parseFailures = LogBudget();
  }
  return &entry.framer;
}

static void forgetFramer(int appId) {
  auto agent = agentFramers.find(appId);
  if (agent == agentFramers.end()) return;
  logParseFailuresLeftOut(appId, agent->second);
  agentFramers.erase(agent);
}

static int frameRead(int appId, unsigned epoch, const char* data, ssize_t count) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr || data == nullptr) {
    GC_LOG_AS("__rearrangeProtcolMsg", "Session Queue Instance[%p],data[%p], appId[%d]",
              static_cast<void*>(queue), static_cast<const void*>(data), appId);
    return -1;
  }
  ReadContext context = {appId, epoch};
  ecosock::feedLines(framerFor(appId, epoch), data, count, handleLine, &context);
  return 0;
}

int __rearrangeProtcolMsg(int appId, const char* data, ssize_t count) {
  return frameRead(appId, agentEpoch(appId), data, count);
}

int handleECOSOCKDataRequest(int appId, ssize_t* count) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) {
    GC_LOG("Session Queue Instance[%p], appId[%d]", static_cast<void*>(queue), appId);
    *count = -1;
    return -1;
  }
  *count = -1;
  unsigned epoch = agentEpoch(appId);
  if (epoch == 0) return 0;  // not (or no longer) an agent socket of ours
  char data[ecosock::kControllerReadSize];
  memset(data, 0, sizeof data);
  *count = read(appId, data, sizeof data);
  if (*count == 0 || (*count < 0 && errno == ECONNRESET)) {
    closeAgent(appId, epoch);
    forgetFramer(appId);
    *count = 0;
    return 0;
  }
  int result = frameRead(appId, epoch, data, *count);
  // The answers to every line of this read go out together.
  if (*count > 0) sendToAgent(appId);
  return result;
}

// Reads until the socket has nothing left. One signal may stand for more
// than one read's worth (a large write, or data sent before the socket raised
// signals), and the close that follows raises no further signal once its own
// has been spent on such data; reading only once would leave the descriptor
// open for good. The bound keeps one busy peer from holding the worker.
constexpr int kMaxReadsPerTurn = 16;

bool drainAgentSocket(int appId, bool stopAtShortRead) {
  unsigned epoch = agentEpoch(appId);
  for (int reads = 0; reads < kMaxReadsPerTurn; ++reads) {
    ssize_t count = 0;
    handleECOSOCKDataRequest(appId, &count);
    if (count <= 0 || agentEpoch(appId) != epoch) return false;
    if (stopAtShortRead && static_cast<size_t>(count) < ecosock::kControllerReadSize) return false;
  }
  return true;
}

}  // namespace ecosockd
