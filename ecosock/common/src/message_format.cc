// The texts of the protocol messages.
#include <stdarg.h>
#include <stdio.h>

#include "ecosock/protocol.h"

namespace ecosock {

// A cut message would lose its CR LF and merge with the next one at the peer,
// so a text that does not fit is refused whole.
static int formatWhole(char* out, size_t size, const char* format, ...) {
  if (out == nullptr || size == 0) return -1;
  va_list args;
  va_start(args, format);
  int len = vsnprintf(out, size, format, args);
  va_end(args);
  if (len <= 0 || static_cast<size_t>(len) >= size) {
    out[0] = '\0';
    return -1;
  }
  return len;
}

int formatEndpointMessage(char* out, size_t size, int code, int connId, const char* ip, int port,
                          int timeout) {
  if (ip == nullptr) {
    if (out != nullptr && size > 0) out[0] = '\0';
    return -1;
  }
  return formatWhole(out, size, kEndpointMessageFormat, code, connId, ip, port, timeout);
}

int formatRegisterBatchClose(char* out, size_t size, int interArrivalTime, int pid) {
  return formatWhole(out, size, kRegisterBatchCloseFormat, kMsgRegisterBatchClose,
                     interArrivalTime, pid);
}

int formatBatchClosure(char* out, size_t size) {
  return formatWhole(out, size, kBatchClosureFormat, kMsgBatchClosure, 0u);
}

int formatDeregisterConnection(char* out, size_t size, int connId, int pid) {
  return formatWhole(out, size, kDeregisterFormat, kMsgDeregisterConnection, connId, pid);
}

}  // namespace ecosock
