#ifndef VTX_TEST_LOG_CAPTURE_H
#define VTX_TEST_LOG_CAPTURE_H

// Collects what the code under test sends to the Android log, so a test can
// assert exact (priority, tag, text) lines.

#include <string>
#include <vector>

namespace vtx_test {

struct LogLine {
  int priority;
  std::string tag;
  std::string text;
  bool operator==(const LogLine& o) const {
    return priority == o.priority && tag == o.tag && text == o.text;
  }
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(const std::string& tag) const;
  void Clear();
};

// Printable form for gtest failure messages.
void PrintTo(const LogLine& line, std::ostream* os);

}  // namespace vtx_test

#endif
