// Keeping and sending the bytes an agent's socket has not taken yet.
#include "agent_output.h"

#include <errno.h>
#include <unistd.h>

namespace ecosockd {

bool appendOutput(AgentOutput* output, const char* text, size_t length) {
  if (unsentBytes(*output) + length > kMaxUnsentBytes) return false;
  output->bytes.append(text, length);
  return true;
}

// Drops the messages already sent whole, so the kept bytes begin with the
// first message not wholly sent.
static void dropSentMessages(AgentOutput* output) {
  if (output->written == output->bytes.size()) {
    output->bytes.clear();
    output->written = 0;
    // A reader that fell far behind once must not keep its peak for good.
    if (output->bytes.capacity() > 4096) output->bytes.shrink_to_fit();
    return;
  }
  if (output->written < 2) return;
  size_t end = output->bytes.rfind("\r\n", output->written - 2);
  if (end == std::string::npos) return;
  output->bytes.erase(0, end + 2);
  output->written -= end + 2;
}

int writeOutput(int fd, AgentOutput* output) {
  size_t left = unsentBytes(*output);
  if (left == 0) return kOutputSent;
  ssize_t n = write(fd, output->bytes.data() + output->written, left);
  if (n < 0) {
    if (errno == EPIPE) return kOutputBroken;
    // EAGAIN: the socket raises its signal once it has room. Anything else
    // is left to the next attempt as well.
    return kOutputKept;
  }
  output->written += static_cast<size_t>(n);
  dropSentMessages(output);
  return unsentBytes(*output) == 0 ? kOutputSent : kOutputKept;
}

std::string firstUnsentMessage(const AgentOutput& output) {
  if (unsentBytes(output) == 0) return "";
  size_t end = output.bytes.find("\r\n");
  return output.bytes.substr(0, end);
}

}  // namespace ecosockd
