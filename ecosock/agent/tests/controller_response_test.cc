#include <errno.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "controller_answers.h"
#include "controller_protocol.h"
#include "libc_table.h"
#include "log_capture.h"

namespace {

class EcosockResponses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, initializeTCPSessionAgent());
    ecosock_test::ReadyQueues();
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, link_));
    session_ = ecosock_test::AddSession(5, "1.2.3.4", 443);
    session_->serverTimeout = 99;
    registerBatchFlag = 1;
  }
  void TearDown() override {
    close(link_[0]);
    if (link_[1] >= 0) close(link_[1]);
    ecosock_test::ClearAgentState();
  }

  // The controller sends bytes; the agent reads and handles them once.
  int Deliver(const std::string& bytes) {
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(link_[1], bytes.data(), bytes.size()));
    return processGlobalSchedulerResponse(link_[0]);
  }

  int link_[2] = {-1, -1};
  TCPSession* session_ = nullptr;
};

TEST_F(EcosockResponses, AppliesOnlyFullyFormedAnswersAndClosures) {
  struct Case {
    std::string bytes;
    int serverTimeout;
    int flag;
    int lines;
  };
  const Case cases[] = {
      {"100 5 1.2.3.4 443 30\r\n", 30, 1, 1},
      {"100 5 1.2.3.4 443 0\r\n", 0, 1, 1},
      // 100 needs all five items, 400 both.
      {"100 5 1.2.3.4 443\r\n", 99, 1, 1},
      {"100 5 1.2.3.4 443 x\r\n", 99, 1, 1},
      {"400 0\r\n", 99, 0, 1},
      {"400 7\r\n", 99, 0, 1},
      {"400\r\n", 99, 1, 1},
      {"400 x\r\n", 99, 1, 1},
      // An answer and a closure in one read, handled in order.
      {"100 5 1.2.3.4 443 30\r\n400 0\r\n", 30, 0, 2},
      // A message cut by the end of a read is completed by the next one.
      {"400 0\r\n100 5 1.2", 99, 0, 1},
      {".3.4 443 30\r\n", 30, 1, 1},
      {"100 5 1.2.3.4 443 30", 99, 1, 0},
      {"\r\n", 30, 1, 1},
      {"100 5 1.2.3.4 443 31\r", 99, 1, 0},
      {"\n400 0\r\n", 31, 0, 2},
      {"abc\r\n\r\n", 99, 1, 2},
      {"100 6 1.2.3.4 443 30\r\n", 99, 1, 1},
      {"200 5 1.2.3.4 443 30\r\n300 1 2\r\n500 5 1\r\n", 99, 1, 3},
      {"100 5 1.2.3.4.5.6.7.8.9.10.11.12.13.14 443 30\r\n", 99, 1, 1},
  };
  for (const Case& c : cases) {
    session_->serverTimeout = 99;
    registerBatchFlag = 1;
    noOfResponse = 0;
    totalRecvdBytes = 0;
    EXPECT_EQ(0, Deliver(c.bytes)) << c.bytes;
    EXPECT_EQ(c.serverTimeout, session_->serverTimeout) << c.bytes;
    EXPECT_EQ(c.flag, registerBatchFlag) << c.bytes;
    EXPECT_EQ(c.lines, noOfResponse) << c.bytes;
    EXPECT_EQ(c.bytes.size(), totalRecvdBytes) << c.bytes;
  }
}

TEST_F(EcosockResponses, ReadFailureIsLoggedAndSkipped) {
  vtx_test::LogCapture cap;
  EXPECT_EQ(-1, processGlobalSchedulerResponse(999));
  std::vector<vtx_test::LogLine> expected = {
      {6, "ecosock", "[processGlobalSchedulerResponse] read from socket[999] failed, errno[9]"}};
  EXPECT_EQ(expected, cap.Lines());
  EXPECT_EQ(0u, totalRecvdBytes);
}

TEST_F(EcosockResponses, EndOfStreamIsReported) {
  close(link_[1]);
  link_[1] = -1;
  EXPECT_EQ(kControllerEndOfStream, processGlobalSchedulerResponse(link_[0]));
  EXPECT_EQ(0, noOfResponse);
  EXPECT_EQ(99, session_->serverTimeout);
}

TEST_F(EcosockResponses, OneReadTakesAtMost256Bytes) {
  // A line longer than the read buffer is dropped whole, however it is cut.
  std::string longLine = "100 5 1.2.3.4 443 " + std::string(300, '7') + "\r\n400 0\r\n";
  EXPECT_EQ(static_cast<ssize_t>(longLine.size()),
            write(link_[1], longLine.data(), longLine.size()));
  EXPECT_EQ(0, processGlobalSchedulerResponse(link_[0]));
  EXPECT_EQ(256u, totalRecvdBytes);
  EXPECT_EQ(0, noOfResponse);
  EXPECT_EQ(0, processGlobalSchedulerResponse(link_[0]));
  EXPECT_EQ(longLine.size(), totalRecvdBytes);
  EXPECT_EQ(1, noOfResponse);
  EXPECT_EQ(99, session_->serverTimeout);
  EXPECT_EQ(0, registerBatchFlag);
}

// Answers queue up faster than the agent reads them: each 256-byte read ends
// inside one, and every answer still arrives, in order.
TEST_F(EcosockResponses, ManyQueuedAnswersAreAllHandled) {
  std::string answers;
  for (int timeout = 1; timeout <= 200; ++timeout) {
    answers += "100 5 1.2.3.4 443 " + std::to_string(timeout) + "\r\n";
  }
  answers += "400 0\r\n";
  ASSERT_EQ(static_cast<ssize_t>(answers.size()), write(link_[1], answers.data(), answers.size()));
  int reads = 0;
  while (totalRecvdBytes < answers.size() && reads < 100) {
    ASSERT_EQ(0, processGlobalSchedulerResponse(link_[0]));
    ++reads;
  }
  EXPECT_EQ(static_cast<int>((answers.size() + 255) / 256), reads);
  EXPECT_EQ(201, noOfResponse);
  EXPECT_EQ(200, session_->serverTimeout);
  EXPECT_EQ(0, registerBatchFlag);
}

// Lines of the whole stream by the framing rule: a CR LF ends a line, which
// counts when it has at most 254 characters (one 256-byte read with CR LF).
int CountLines(const std::string& stream) {
  int lines = 0;
  size_t length = 0;
  for (size_t i = 0; i < stream.size(); ++i) {
    if (stream[i] == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n') {
      if (length <= 254) ++lines;
      length = 0;
      ++i;
    } else {
      ++length;
    }
  }
  return lines;
}

TEST_F(EcosockResponses, RandomBytesAreFramedWithoutHarm) {
  std::mt19937 random(20261218);
  const char alphabet[] = "0123456789 \r\n.-x\0\xff";
  std::string stream;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(1 + random() % 256, '\0');
    for (char& b : bytes) {
      b = round % 2 == 0 ? static_cast<char>(random())
                         : alphabet[random() % (sizeof alphabet - 1)];
    }
    ASSERT_EQ(0, Deliver(bytes));
    stream += bytes;
    // Only the unfinished tail of the stream may still wait.
    ASSERT_EQ(CountLines(stream), noOfResponse) << round;
  }
}

}  // namespace
