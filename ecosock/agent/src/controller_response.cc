// Reading and acting on what the controller sends.
#include <errno.h>
#include <string.h>

#include "agent_log.h"
#include "controller_answers.h"
#include "controller_protocol.h"
#include "ecosock/protocol.h"
#include "real_libc.h"

namespace {

// Only fully formed messages are acted on: 100 with all five items, 400 with
// both.
void handleControllerLine(const char* line, void* context) {
  __atomic_fetch_add(&noOfResponse, 1, __ATOMIC_RELAXED);
  ecosock::Message msg;
  if (ecosock::parseLine(line, &msg) != ecosock::kParseOk) return;
  if (msg.code == ecosock::kMsgQueryTimeout && msg.items == 5) {
    updateServerTimeoutToLocalCache(msg.connId, msg.timeout);
  } else if (msg.code == ecosock::kMsgBatchClosure && msg.items == 2) {
    processBatchRequest(*static_cast<const int*>(context), msg.value);
  }
}

// The one controller connection's unfinished line. Only the controller
// interface thread reads, so it needs no lock; a new descriptor starts afresh.
ecosock::LineFramer* framerFor(int gcSock) {
  static ecosock::LineFramer framer;
  static int framedSocket = -1;
  if (gcSock != framedSocket) {
    ecosock::initLineFramer(&framer, ecosock::kAgentReadSize);
    framedSocket = gcSock;
  }
  return &framer;
}

}  // namespace

extern "C" int processGlobalSchedulerResponse(int gcSock) {
  char data[ecosock::kAgentReadSize];
  memset(data, 0, sizeof data);
  ssize_t count = realRead(gcSock, data, sizeof data);
  if (count < 0) {
    ECOSOCK_LOGE("[%s] read from socket[%d] failed, errno[%d]", __func__, gcSock, errno);
    return -1;
  }
  if (count == 0) return kControllerEndOfStream;
  __atomic_fetch_add(&totalRecvdBytes, static_cast<unsigned long>(count), __ATOMIC_RELAXED);
  ecosock::feedLines(framerFor(gcSock), data, count, handleControllerLine, &gcSock);
  return 0;
}
