#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ecosock/protocol.h"

namespace {

using namespace ecosock;

void collect(const char* line, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(line);
}

std::vector<std::string> frame(const std::string& bytes, size_t lineSize = kAgentLineSize) {
  std::vector<std::string> lines;
  std::vector<char> lineBuf(lineSize);
  int n = frameLines(bytes.data(), static_cast<ssize_t>(bytes.size()), lineBuf.data(), lineSize,
                     collect, &lines);
  EXPECT_EQ(static_cast<int>(lines.size()), n);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(EcosockFraming, CutsOneReadIntoItsLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"100 5 1.2.3.4 80 30\r\n400 0\r\n", {"100 5 1.2.3.4 80 30", "400 0"}},
      // The tail of a read is a message cut in two: dropped.
      {"400 0\r\n100 5 1.2", {"400 0"}},
      // The second half of a cut message is a line of its own.
      {".3.4 80 30\r\n", {".3.4 80 30"}},
      {"400 0", {}},
      {"400 0\n", {}},
      {"400 0\r", {}},
      // A CR that is not followed by LF is an ordinary byte.
      {"40\r0 0\r\n", {"40\r0 0"}},
      {"\r\n\r\n", {"", ""}},
      {"\n400 0\r\n", {"\n400 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, frame(c.bytes)) << c.bytes;
}

TEST(EcosockFraming, LinesLongerThanTheBufferAreDroppedWhole) {
  std::string exact(7, 'a');
  std::string over(8, 'b');
  EXPECT_EQ(Lines({exact, "400 0"}), frame(exact + "\r\n" + over + "\r\n400 0\r\n", 8));
  EXPECT_EQ(Lines({}), frame(std::string(5000, 'z') + "\r\n", kAgentLineSize));
}

TEST(EcosockFraming, StopsAtTheCountAndNotAtZeroBytes) {
  const char data[] = "400 0\r\n500 1 2\r\n";
  std::vector<std::string> lines;
  char line[kAgentLineSize];
  EXPECT_EQ(1, frameLines(data, 7, line, sizeof line, collect, &lines));
  EXPECT_EQ(Lines({"400 0"}), lines);
  EXPECT_EQ(0, frameLines(data, 0, line, sizeof line, collect, &lines));
  EXPECT_EQ(0, frameLines(data, -1, line, sizeof line, collect, &lines));
  EXPECT_EQ(0, frameLines(data, 7, line, 0, collect, &lines));
  EXPECT_EQ(1u, lines.size());
  // Without a handler the lines are only counted.
  EXPECT_EQ(2, frameLines(data, 16, line, sizeof line, nullptr, nullptr));
}

}  // namespace
