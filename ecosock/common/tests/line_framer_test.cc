#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ecosock/protocol.h"

namespace {

using namespace ecosock;
using Lines = std::vector<std::string>;

void collect(const char* line, void* context) {
  static_cast<Lines*>(context)->push_back(line);
}

// One connection: every read fed to the same framer.
class Connection {
 public:
  explicit Connection(size_t readSize = kAgentReadSize) { initLineFramer(&framer_, readSize); }
  Lines Read(const std::string& bytes) {
    Lines lines;
    int n = feedLines(&framer_, bytes.data(), static_cast<ssize_t>(bytes.size()), collect, &lines);
    EXPECT_EQ(static_cast<int>(lines.size()), n);
    return lines;
  }

 private:
  LineFramer framer_;
};

TEST(EcosockFraming, CutsOneReadIntoItsLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"100 5 1.2.3.4 80 30\r\n400 0\r\n", {"100 5 1.2.3.4 80 30", "400 0"}},
      {"400 0\r\n100 5 1.2", {"400 0"}},
      {"400 0", {}},
      {"400 0\n", {}},
      {"400 0\r", {}},
      // A CR that is not followed by LF is an ordinary byte.
      {"40\r0 0\r\n", {"40\r0 0"}},
      {"40\r\r\n", {"40\r"}},
      {"\r\n\r\n", {"", ""}},
      {"\n400 0\r\n", {"\n400 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, Connection().Read(c.bytes)) << c.bytes;
}

TEST(EcosockFraming, UnfinishedTailWaitsForTheNextRead) {
  struct Case {
    std::vector<std::string> reads;
    Lines lines;  // of the last read
  };
  const Case cases[] = {
      {{"400 0\r\n100 5 1.2", ".3.4 80 30\r\n"}, {"100 5 1.2.3.4 80 30"}},
      {{"100 5 1.2.3.4 80 30", "\r\n400 0\r\n"}, {"100 5 1.2.3.4 80 30", "400 0"}},
      // CR and LF in different reads still end the line.
      {{"400 0\r", "\n"}, {"400 0"}},
      {{"400 0\r", "x\r\n"}, {"400 0\rx"}},
      {{"4", "0", "0", " ", "0", "\r", "\n"}, {"400 0"}},
      // A read with nothing in it changes nothing.
      {{"400", "", "0\r\n"}, {"4000"}},
  };
  for (const Case& c : cases) {
    Connection connection;
    Lines last;
    for (const std::string& read : c.reads) last = connection.Read(read);
    EXPECT_EQ(c.lines, last) << c.reads.front();
  }
}

TEST(EcosockFraming, LinesLongerThanOneReadAreDroppedWhole) {
  // Reads of 9 bytes: 7 characters and CR LF at most.
  Connection small(9);
  std::string exact(7, 'a');
  std::string over(8, 'b');
  EXPECT_EQ(Lines({exact, "400 0"}), small.Read(exact + "\r\n" + over + "\r\n400 0\r\n"));
  // The agent's reads: a line of 254 characters fits, 255 does not, also
  // when it comes in pieces.
  for (size_t length : {254u, 255u, 300u, 5000u}) {
    Connection agent;
    std::string line(length, '7');
    Lines seen;
    for (size_t at = 0; at < line.size(); at += 100) {
      for (const std::string& l : agent.Read(line.substr(at, 100))) seen.push_back(l);
    }
    for (const std::string& l : agent.Read("\r\n400 0\r\n")) seen.push_back(l);
    Lines expected = length <= 254 ? Lines({line, "400 0"}) : Lines({"400 0"});
    EXPECT_EQ(expected, seen) << length;
  }
  // The controller's reads allow 1022 characters.
  Connection controller(kControllerReadSize);
  EXPECT_EQ(Lines({std::string(1022, 'c')}), controller.Read(std::string(1022, 'c') + "\r\n"));
  EXPECT_EQ(Lines({}), controller.Read(std::string(1023, 'c') + "\r\n"));
}

// Many messages, written whole but read at every possible cut: none lost,
// none changed, in order.
TEST(EcosockFraming, NoMessageIsLostAtAnyReadBoundary) {
  Lines sent;
  std::string stream;
  for (int i = 0; i < 200; ++i) {
    sent.push_back("100 " + std::to_string(i) + " 10.0." + std::to_string(i % 256) + ".1 443 " +
                   std::to_string(i * 7));
    stream += sent.back() + "\r\n";
  }
  for (size_t readSize : {1u, 2u, 3u, 7u, 24u, 25u, 255u, 256u}) {
    Connection connection;
    Lines got;
    for (size_t at = 0; at < stream.size(); at += readSize) {
      for (const std::string& l : connection.Read(stream.substr(at, readSize))) got.push_back(l);
    }
    EXPECT_EQ(sent, got) << readSize;
  }
}

TEST(EcosockFraming, StopsAtTheCountAndNotAtZeroBytes) {
  const char data[] = "400 0\r\n500 1 2\r\n";
  Lines lines;
  LineFramer framer;
  initLineFramer(&framer, kAgentReadSize);
  EXPECT_EQ(1, feedLines(&framer, data, 7, collect, &lines));
  EXPECT_EQ(Lines({"400 0"}), lines);
  EXPECT_EQ(0, feedLines(&framer, data, 0, collect, &lines));
  EXPECT_EQ(0, feedLines(&framer, data, -1, collect, &lines));
  EXPECT_EQ(0, feedLines(nullptr, data, 7, collect, &lines));
  EXPECT_EQ(0, feedLines(&framer, nullptr, 7, collect, &lines));
  EXPECT_EQ(1u, lines.size());
  // Without a handler the lines are only counted.
  initLineFramer(&framer, kAgentReadSize);
  EXPECT_EQ(2, feedLines(&framer, data, 16, nullptr, nullptr));
}

TEST(EcosockFraming, ReadSizesBeyondTheLineBufferAreClamped) {
  LineFramer framer;
  initLineFramer(&framer, 1u << 20);
  EXPECT_EQ(sizeof framer.line - 1, framer.maxLength);
  initLineFramer(&framer, 1);
  EXPECT_EQ(0u, framer.maxLength);
  Lines lines;
  EXPECT_EQ(1, feedLines(&framer, "\r\nx\r\n", 5, collect, &lines));
  EXPECT_EQ(Lines({""}), lines);
}

}  // namespace
