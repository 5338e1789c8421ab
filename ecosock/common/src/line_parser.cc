// Reading the fields of one received line. The fields are read as the
// formats "%d %s", "%s %d %s %d %d", "%s %d %d" and "%s %d" read them, but
// each number with strtol and a range check: a number that does not fit an
// int makes the line malformed instead of whatever sscanf would make of it.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace ecosock {

namespace {

enum Scan { kNoNumber, kNumber, kOutOfRange };

// One "%d": white space, a sign and digits; *at moves past what was read.
Scan scanInt(const char** at, int* out) {
  char* end = nullptr;
  errno = 0;
  long value = strtol(*at, &end, 10);
  if (end == *at) return kNoNumber;
  *at = end;
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return kOutOfRange;
  *out = static_cast<int>(value);
  return kNumber;
}

// One "%s": white space, then the token up to the next white space. False
// when the line ends first.
bool scanToken(const char** at, const char** start, const char** end) {
  const char* p = *at;
  while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '\0') return false;
  *start = p;
  while (*p != '\0' && !isspace(static_cast<unsigned char>(*p))) ++p;
  *end = p;
  *at = p;
  return true;
}

// The items of "%s" followed by count "%d" fields, as sscanf counts them;
// -1 when a number is out of range.
int scanNumbers(const char* line, int* const* fields, int count) {
  const char* at = line;
  const char* start;
  const char* end;
  if (!scanToken(&at, &start, &end)) return 0;
  int items = 1;
  for (int i = 0; i < count; ++i) {
    Scan scan = scanInt(&at, fields[i]);
    if (scan == kOutOfRange) return -1;
    if (scan == kNoNumber) break;
    ++items;
  }
  return items;
}

int refuse(Message* msg, int result) {
  int code = msg->code;
  memset(msg, 0, sizeof(*msg));
  msg->code = code;
  return result;
}

// "%s %d %s %d %d": the ip token is measured before it is copied, so an
// over-long one is refused instead of overflowing or being cut into the port.
int parseEndpointFields(const char* line, Message* msg) {
  const char* at = line;
  const char* start;
  const char* end;
  scanToken(&at, &start, &end);  // the code, read already
  msg->items = 1;
  Scan scan = scanInt(&at, &msg->connId);
  if (scan == kOutOfRange) return refuse(msg, kParseBadNumber);
  if (scan == kNoNumber) return kParseOk;
  msg->items = 2;
  if (!scanToken(&at, &start, &end)) return kParseOk;
  size_t ipLength = static_cast<size_t>(end - start);
  if (ipLength > kIpFieldMax) return refuse(msg, kParseFieldTooLong);
  memcpy(msg->ip, start, ipLength);
  msg->ip[ipLength] = '\0';
  msg->items = 3;
  int* rest[] = {&msg->port, &msg->timeout};
  for (int* field : rest) {
    scan = scanInt(&at, field);
    if (scan == kOutOfRange) return refuse(msg, kParseBadNumber);
    if (scan == kNoNumber) break;
    msg->items += 1;
  }
  return kParseOk;
}

int parseNumberFields(const char* line, Message* msg, int* const* fields, int count) {
  msg->items = scanNumbers(line, fields, count);
  return msg->items < 0 ? refuse(msg, kParseBadNumber) : kParseOk;
}

}  // namespace

int parseLine(const char* line, Message* msg) {
  memset(msg, 0, sizeof(*msg));
  if (line == nullptr) return kParseNoCode;
  // "%d %s": a code and at least one more token.
  const char* at = line;
  int code = 0;
  const char* start;
  const char* end;
  if (scanInt(&at, &code) != kNumber || !scanToken(&at, &start, &end)) return kParseNoCode;
  msg->code = code;
  switch (code) {
    case kMsgQueryTimeout:
    case kMsgUpdateTimeout:
      return parseEndpointFields(line, msg);
    case kMsgRegisterBatchClose: {
      int* fields[] = {&msg->interArrivalTime, &msg->pid};
      return parseNumberFields(line, msg, fields, 2);
    }
    case kMsgDeregisterConnection: {
      int* fields[] = {&msg->connId, &msg->pid};
      return parseNumberFields(line, msg, fields, 2);
    }
    case kMsgBatchClosure: {
      int* fields[] = {&msg->value};
      return parseNumberFields(line, msg, fields, 1);
    }
    default:
      return kParseOk;
  }
}

}  // namespace ecosock
