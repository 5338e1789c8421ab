// The agent–controller protocol: the one definition both libecosock and
// ecosockd build on.
//
// Usage (link the static target `ecosock_common`, include "ecosock/protocol.h"):
//   - Connecting / binding: `socklen_t len = ecosock::buildControllerAddress(&addr);`
//     fills a sockaddr_un with kSocketPath and returns kAddressLength (110);
//     buildSocketAddress(&addr, path) does the same for a given path (0 if it does not fit).
//   - Sending: format into a char[kMessageSize] with formatEndpointMessage (100, 200),
//     formatRegisterBatchClose (300), formatBatchClosure (400) or
//     formatDeregisterConnection (500); each returns the text length, or -1 when it
//     does not fit (send nothing then). Write the whole text with one call.
//   - Endpoint key: formatEndpointKey(buf, kAgentKeySize or kControllerKeySize, ip, port)
//     gives "%s_%d"; -1 when the key does not fit (never cut, so keys cannot collide).
//   - Receiving: keep one LineFramer per connection (initLineFramer(&f, kAgentReadSize or
//     kControllerReadSize)); after each read call feedLines(&f, buf, count, handler,
//     context): the handler gets every CR LF terminated line completed by that read, in
//     order, without CR LF. The unfinished tail waits in the framer for the next read; a
//     line longer than the read buffer (CR LF included) is dropped whole.
//   - Parsing: parseLine(line, &msg) → kParseOk, kParseNoCode (no "%d %s" pair, or a code
//     out of the int range), kParseFieldTooLong (ip token over kIpFieldMax characters) or
//     kParseBadNumber (a field's number out of the int range); nothing is usable but for
//     kParseOk. Numbers are read with strtol, never past the int range.
//     msg.items tells how many items the code's own format yielded (code included):
//     100/200 "%s %d %s %d %d" (up to 5), 300/500 "%s %d %d" (up to 3), 400 "%s %d"
//     (up to 2); 0 for other codes. Missing fields read as 0, the ip as "".
#ifndef ECOSOCK_COMMON_PROTOCOL_H
#define ECOSOCK_COMMON_PROTOCOL_H

#include <stddef.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace ecosock {

// Transport.
constexpr const char* kSocketPath = "/data/data/ecosockSocket";
constexpr socklen_t kAddressLength = 110;
constexpr int kListenBacklog = 1024;

// Message codes.
constexpr int kMsgQueryTimeout = 100;          // agent → controller, and the answer
constexpr int kMsgUpdateTimeout = 200;         // agent → controller
constexpr int kMsgRegisterBatchClose = 300;    // agent → controller
constexpr int kMsgBatchClosure = 400;          // controller → agent
constexpr int kMsgDeregisterConnection = 500;  // agent → controller

// Message texts.
constexpr const char* kEndpointMessageFormat = "%d %d %s %d %d\r\n";  // 100, 200
constexpr const char* kRegisterBatchCloseFormat = "%d %d %d\r\n";     // 300
constexpr const char* kBatchClosureFormat = "%d %u\r\n";              // 400
constexpr const char* kDeregisterFormat = "%d %d %d\r\n";             // 500
constexpr const char* kEndpointKeyFormat = "%s_%d";

// Buffer sizes.
constexpr size_t kMessageSize = 256;           // formatted messages, both sides
constexpr size_t kAgentReadSize = 256;         // one read at the agent
constexpr size_t kControllerReadSize = 1024;   // one read at the controller
constexpr size_t kControllerLineSize = 1024;   // controller line buffer
constexpr size_t kAgentLineSize = 256;         // agent line buffer
constexpr size_t kIpFieldSize = 32;            // parsed ip field
constexpr size_t kIpFieldMax = kIpFieldSize - 1;
constexpr size_t kAgentIpSize = 20;            // dotted quad at the agent
constexpr size_t kAgentKeySize = 24;           // endpoint key at the agent
constexpr size_t kControllerKeySize = 32;      // endpoint key at the controller

// Fills addr for the controller's socket; returns the length to pass to
// bind/connect (kAddressLength).
socklen_t buildControllerAddress(struct sockaddr_un* addr);
// The same for another path; 0 when path is null or does not fit sun_path.
socklen_t buildSocketAddress(struct sockaddr_un* addr, const char* path);

// "%s_%d" of ip and port into out; the length, or -1 when ip is null or the
// key does not fit in size bytes.
int formatEndpointKey(char* out, size_t size, const char* ip, int port);

// Message formatting; each returns the text length, or -1 when the text does
// not fit (or ip is null), in which case nothing may be sent.
int formatEndpointMessage(char* out, size_t size, int code, int connId, const char* ip, int port,
                          int timeout);
int formatRegisterBatchClose(char* out, size_t size, int interArrivalTime, int pid);
int formatBatchClosure(char* out, size_t size);
int formatDeregisterConnection(char* out, size_t size, int connId, int pid);

// Receive framing of one connection. A peer writes each message whole, but
// one read may still end inside a message when several are queued, so the
// unfinished line is kept for the next read.
typedef void (*LineHandler)(const char* line, void* context);
struct LineFramer {
  size_t maxLength;  // longest line kept, CR LF not counted
  size_t length;     // characters of the unfinished line
  bool overLong;     // the unfinished line is being dropped
  bool pendingCr;    // the last byte fed was a CR
  char line[kControllerLineSize];
};
// Empties framer for a connection read readSize bytes at a time: a line (with
// its CR LF) must fit one read.
void initLineFramer(LineFramer* framer, size_t readSize);
// Hands every line that data[0..count) completes to handler, in order
// (terminated, CR LF removed). A count of 0 or less yields nothing. Returns
// the number of lines handed out.
int feedLines(LineFramer* framer, const char* data, ssize_t count, LineHandler handler,
              void* context);

// One parsed line.
struct Message {
  int code;
  int items;  // items the code's format yielded, the code itself included
  int connId;
  char ip[kIpFieldSize];
  int port;
  int timeout;
  int interArrivalTime;
  int pid;
  int value;
};

constexpr int kParseOk = 0;
constexpr int kParseNoCode = -1;
constexpr int kParseFieldTooLong = -2;
constexpr int kParseBadNumber = -3;

// Parses line into msg (always fully written, zeroed first).
int parseLine(const char* line, Message* msg);

}  // namespace ecosock

#endif  // ECOSOCK_COMMON_PROTOCOL_H
