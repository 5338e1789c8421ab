// Cutting a connection's byte stream into CR LF terminated lines.
#include <string.h>

#include "ecosock/protocol.h"

namespace ecosock {

void initLineFramer(LineFramer* framer, size_t readSize) {
  size_t limit = sizeof framer->line - 1;
  size_t maxLength = readSize > 2 ? readSize - 2 : 0;
  framer->maxLength = maxLength < limit ? maxLength : limit;
  framer->length = 0;
  framer->overLong = false;
  framer->pendingCr = false;
  framer->line[0] = '\0';
}

static void append(LineFramer* framer, char c) {
  if (framer->length < framer->maxLength) {
    framer->line[framer->length++] = c;
  } else {
    framer->overLong = true;
  }
}

// A line that did not fit is dropped whole: a cut one could still parse as a
// different, valid message.
static int endLine(LineFramer* framer, LineHandler handler, void* context) {
  bool handled = !framer->overLong;
  framer->line[framer->length] = '\0';
  if (handled && handler != nullptr) handler(framer->line, context);
  framer->length = 0;
  framer->overLong = false;
  return handled ? 1 : 0;
}

int feedLines(LineFramer* framer, const char* data, ssize_t count, LineHandler handler,
              void* context) {
  if (framer == nullptr || data == nullptr || count <= 0) return 0;
  int lines = 0;
  for (ssize_t i = 0; i < count; ++i) {
    char c = data[i];
    if (framer->pendingCr) {
      framer->pendingCr = false;
      if (c == '\n') {
        lines += endLine(framer, handler, context);
        continue;
      }
      // A CR that is not followed by LF is an ordinary byte.
      append(framer, '\r');
    }
    if (c == '\r') {
      framer->pendingCr = true;
    } else {
      append(framer, c);
    }
  }
  framer->line[framer->length] = '\0';
  return lines;
}

}  // namespace ecosock
