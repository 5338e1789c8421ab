// Feeds arbitrary reads through the receive framing and the line parser at
// both ends' buffer sizes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace {

struct Seen {
  size_t maxLength;
  int lines;
};

void parseEach(const char* line, void* context) {
  Seen* seen = static_cast<Seen*>(context);
  // A handed line always fits one read with its CR LF.
  if (strlen(line) > seen->maxLength) __builtin_trap();
  ecosock::Message msg;
  int result = ecosock::parseLine(line, &msg);
  // Whatever came in, the ip field stays terminated within its buffer.
  if (memchr(msg.ip, '\0', sizeof msg.ip) == nullptr) __builtin_trap();
  if (result != ecosock::kParseOk && msg.items != 0) __builtin_trap();
  seen->lines += 1;
}

// The input as the reads of one connection: each read as long as the
// read buffer or, when cut is set, as long as the previous byte says, so the
// tails kept between reads fall everywhere.
void frameAt(const uint8_t* data, size_t size, size_t readSize, bool cut) {
  ecosock::LineFramer* framer = new ecosock::LineFramer;
  ecosock::initLineFramer(framer, readSize);
  Seen seen = {framer->maxLength, 0};
  int handed = 0;
  char* read = new char[readSize];
  for (size_t at = 0; at < size;) {
    size_t count = cut ? 1 + data[at] % readSize : readSize;
    if (count > size - at) count = size - at;
    memset(read, 0, readSize);
    memcpy(read, data + at, count);
    handed += ecosock::feedLines(framer, read, static_cast<ssize_t>(count), parseEach, &seen);
    at += count;
  }
  if (handed != seen.lines) __builtin_trap();
  delete[] read;
  delete framer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frameAt(data, size, ecosock::kAgentReadSize, false);
  frameAt(data, size, ecosock::kAgentReadSize, true);
  frameAt(data, size, ecosock::kControllerReadSize, false);
  // Small reads exercise the over-long line path.
  frameAt(data, size, 8, true);
  return 0;
}
