// The bytes an agent's socket has not taken yet. Agent sockets are
// non-blocking, so what meets a full socket buffer waits here, in order, until
// the socket is writable again.
#ifndef ECOSOCK_CONTROLLER_AGENT_OUTPUT_H
#define ECOSOCK_CONTROLLER_AGENT_OUTPUT_H

#include <stddef.h>

#include <string>

namespace ecosockd {

// An agent that lets more than this wait has stopped reading; it is given up
// rather than let grow the daemon.
constexpr size_t kMaxUnsentBytes = 64 * 1024;

struct AgentOutput {
  // Whole messages, oldest first; the first `written` bytes have been sent
  // (they end inside the first message, which is kept for the failure log).
  std::string bytes;
  size_t written = 0;
};

inline size_t unsentBytes(const AgentOutput& output) {
  return output.bytes.size() - output.written;
}

// Adds one message; false, adding nothing, when the unsent bytes would pass
// kMaxUnsentBytes.
bool appendOutput(AgentOutput* output, const char* text, size_t length);

constexpr int kOutputSent = 0;    // nothing left
constexpr int kOutputKept = 1;    // the socket is full; the rest waits
constexpr int kOutputBroken = 2;  // the peer is gone (EPIPE)

// Writes all unsent bytes to fd with one write.
int writeOutput(int fd, AgentOutput* output);

// The first message not wholly sent (without CR LF), the one lost first when
// the agent is given up; "" when nothing is unsent.
std::string firstUnsentMessage(const AgentOutput& output);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_AGENT_OUTPUT_H
