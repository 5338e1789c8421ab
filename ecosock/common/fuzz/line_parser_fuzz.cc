// Feeds arbitrary reads through the receive framing and the line parser at
// both ends' buffer sizes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ecosock/protocol.h"

namespace {

void parseEach(const char* line, void* context) {
  ecosock::Message msg;
  int result = ecosock::parseLine(line, &msg);
  // Whatever came in, the ip field stays terminated within its buffer.
  if (memchr(msg.ip, '\0', sizeof msg.ip) == nullptr) __builtin_trap();
  if (result != ecosock::kParseOk && msg.items != 0) __builtin_trap();
  *static_cast<int*>(context) += 1;
}

void frameAt(const uint8_t* data, size_t size, size_t readSize, size_t lineSize) {
  // Exactly the bytes one read may deliver, in a buffer of that size.
  size_t count = size < readSize ? size : readSize;
  char* read = new char[readSize];
  memset(read, 0, readSize);
  if (count > 0) memcpy(read, data, count);
  char* line = new char[lineSize];
  int lines = 0;
  int handed = ecosock::frameLines(read, static_cast<ssize_t>(count), line, lineSize, parseEach,
                                   &lines);
  if (handed != lines) __builtin_trap();
  delete[] line;
  delete[] read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frameAt(data, size, ecosock::kAgentReadSize, ecosock::kAgentLineSize);
  frameAt(data, size, ecosock::kControllerReadSize, ecosock::kControllerLineSize);
  // Small line buffers exercise the over-long line path.
  frameAt(data, size, ecosock::kControllerReadSize, 8);
  return 0;
}
