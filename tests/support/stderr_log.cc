/*
 * Picks the messages of one tag and priority out of captured stderr text, line by line. A line
 * with the wanted header starts a message, and following lines that have neither that header nor a
 * foreign mark are joined to it. Text after the last newline is not used.
 */
#include "stderr_log.h"

#include <ctype.h>
#include <string.h>

namespace vtx_test {
namespace {

const size_t kDateTimeLength = 14;  // "MM-DD hh:mm:ss"

// The offset of the text in a line that starts with header, or npos.
size_t TextOffset(const std::string& line, const std::string& header) {
  if (line.compare(0, header.size(), header) != 0) return std::string::npos;
  // For tag "ab" and priority 'I' the header "ab I " has 5 characters, so the search for pid and
  // tid starts at 19. The date and time are skipped by length, not checked.
  size_t pos = header.size() + kDateTimeLength;
  for (int field = 0; field < 2; ++field) {  // pid, tid
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || !isdigit(static_cast<unsigned char>(line[pos]))) return std::string::npos;
    while (pos < line.size() && isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
  }
  return pos < line.size() && line[pos] == ' ' ? pos + 1 : std::string::npos;
}

bool IsForeignLine(const std::string& line) {
  for (const char* prefix : {"chown:", "chmod:", "rm:", "sh:", "/bin/sh:", "date:", "=="}) {
    if (line.compare(0, strlen(prefix), prefix) == 0) return true;
  }
  return line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos;
}

}  // namespace

std::vector<std::string> StderrLogTexts(const std::string& output, const std::string& tag,
                                        char priority) {
  const std::string header = tag + " " + priority + " ";
  std::vector<std::string> texts;
  bool open = false;
  size_t start = 0;
  while (start < output.size()) {
    const size_t eol = output.find('\n', start);
    if (eol == std::string::npos) break;
    const std::string line = output.substr(start, eol - start);
    start = eol + 1;
    const size_t offset = TextOffset(line, header);
    if (offset != std::string::npos) {
      texts.push_back(line.substr(offset));
      open = true;
    } else if (IsForeignLine(line)) {
      // Ends the message, so that lines after shell or sanitizer output are dropped until the next
      // matching header.
      open = false;
    } else if (open) {
      texts.back() += "\n" + line;
    }
  }
  return texts;
}

}  // namespace vtx_test
