// Cutting one read into CR LF terminated lines.
#include "ecosock/protocol.h"

namespace ecosock {

int frameLines(const char* data, ssize_t count, char* lineBuf, size_t lineSize,
               LineHandler handler, void* context) {
  if (data == nullptr || count <= 0 || lineBuf == nullptr || lineSize == 0) return 0;
  int lines = 0;
  size_t length = 0;
  bool tooLong = false;
  for (ssize_t i = 0; i < count; ++i) {
    char c = data[i];
    if (c == '\r' && i + 1 < count && data[i + 1] == '\n') {
      // A line that did not fit is dropped whole: a cut one could still parse
      // as a different, valid message.
      if (!tooLong) {
        lineBuf[length] = '\0';
        if (handler != nullptr) handler(lineBuf, context);
        ++lines;
      }
      length = 0;
      tooLong = false;
      ++i;  // the LF
      continue;
    }
    if (length + 1 < lineSize) {
      lineBuf[length++] = c;
    } else {
      tooLong = true;
    }
  }
  // Whatever follows the last CR LF belongs to a message cut by the read; it is
  // lost, as the peer sends each message whole.
  lineBuf[length < lineSize ? length : lineSize - 1] = '\0';
  return lines;
}

}  // namespace ecosock
