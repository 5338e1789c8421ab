// Reading the fields of one received line.
#include <stdio.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace ecosock {

static int atLeastZero(int scanned) { return scanned > 0 ? scanned : 0; }

// "%s %d %s %d %d": the ip token is measured before it is copied, so an
// over-long one is refused instead of overflowing or being cut into the port.
static int parseEndpointFields(const char* line, Message* msg) {
  int ipStart = -1;
  int ipEnd = -1;
  int scanned = sscanf(line, "%*s %d %n%*s%n", &msg->connId, &ipStart, &ipEnd);
  if (scanned < 1) {
    msg->items = 1;
    return kParseOk;
  }
  if (ipStart < 0 || ipEnd <= ipStart) {
    msg->items = 2;
    return kParseOk;
  }
  size_t ipLength = static_cast<size_t>(ipEnd - ipStart);
  if (ipLength > kIpFieldMax) {
    int code = msg->code;
    memset(msg, 0, sizeof(*msg));
    msg->code = code;
    return kParseFieldTooLong;
  }
  memcpy(msg->ip, line + ipStart, ipLength);
  msg->ip[ipLength] = '\0';
  msg->items = 3 + atLeastZero(sscanf(line + ipEnd, "%d %d", &msg->port, &msg->timeout));
  return kParseOk;
}

int parseLine(const char* line, Message* msg) {
  memset(msg, 0, sizeof(*msg));
  if (line == nullptr) return kParseNoCode;
  int code = 0;
  int tokenStart = -1;
  int tokenEnd = -1;
  // "%d %s": a code and at least one more token.
  if (sscanf(line, "%d %n%*s%n", &code, &tokenStart, &tokenEnd) < 1 || tokenStart < 0 ||
      tokenEnd <= tokenStart) {
    return kParseNoCode;
  }
  msg->code = code;
  switch (code) {
    case kMsgQueryTimeout:
    case kMsgUpdateTimeout:
      return parseEndpointFields(line, msg);
    case kMsgRegisterBatchClose:
      msg->items = 1 + atLeastZero(sscanf(line, "%*s %d %d", &msg->interArrivalTime, &msg->pid));
      return kParseOk;
    case kMsgDeregisterConnection:
      msg->items = 1 + atLeastZero(sscanf(line, "%*s %d %d", &msg->connId, &msg->pid));
      return kParseOk;
    case kMsgBatchClosure:
      msg->items = 1 + atLeastZero(sscanf(line, "%*s %d", &msg->value));
      return kParseOk;
    default:
      return kParseOk;
  }
}

}  // namespace ecosock
