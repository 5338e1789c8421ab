// One read per data signal, cut into CR LF lines, each parsed and handled in
// the order it arrived.
#include "data_request.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "controller_log.h"
#include "ecosock/protocol.h"
#include "handlers.h"
#include "session_queue.h"

namespace ecosockd {

int parseProtocol(int appId, const char* line) {
  ecosock::Message msg;
  if (ecosock::parseLine(line, &msg) != ecosock::kParseOk) {
    GC_LOG("Parsing Message failed, appId[%d]", appId);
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

static void handleLine(const char* line, void* context) {
  int appId = *static_cast<const int*>(context);
  // A handler may have closed the agent on a failed write; the rest of its
  // read must not reach whoever gets the descriptor number next.
  if (!isAgentOpen(appId)) return;
  parseProtocol(appId, line);
}

int __rearrangeProtcolMsg(int appId, const char* data, ssize_t count) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr || data == nullptr) {
    GC_LOG("Session Queue Instance[%p],data[%p], appId[%d]", static_cast<void*>(queue),
           static_cast<const void*>(data), appId);
    return -1;
  }
  char line[ecosock::kControllerLineSize];
  ecosock::frameLines(data, count, line, sizeof line, handleLine, &appId);
  return 0;
}

int handleECOSOCKDataRequest(int appId, ssize_t* count) {
  SessionQueue* queue = getSessionQueue();
  if (queue == nullptr) {
    GC_LOG("Session Queue Instance[%p], appId[%d]", static_cast<void*>(queue), appId);
    *count = -1;
    return -1;
  }
  char data[ecosock::kControllerReadSize];
  memset(data, 0, sizeof data);
  *count = read(appId, data, sizeof data);
  if (*count == 0 || (*count < 0 && errno == ECONNRESET)) {
    closeAgent(appId);
    *count = 0;
    return 0;
  }
  return __rearrangeProtcolMsg(appId, data, *count);
}

// Reads until the socket has nothing left. One signal may stand for more
// than one read's worth (a large write, or data sent before the socket raised
// signals), and the close that follows raises no further signal once its own
// has been spent on such data; reading only once would leave the descriptor
// open for good. The bound keeps one busy peer from holding the worker.
constexpr int kMaxReadsPerTurn = 16;

bool drainAgentSocket(int appId) {
  for (int reads = 0; reads < kMaxReadsPerTurn; ++reads) {
    ssize_t count = 0;
    handleECOSOCKDataRequest(appId, &count);
    if (count <= 0 || !isAgentOpen(appId)) return false;
  }
  return true;
}

}  // namespace ecosockd
