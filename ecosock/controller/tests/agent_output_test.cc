#include "agent_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

std::string Message(int i) { return "100 " + std::to_string(i) + " 10.40.0.1 80 0\r\n"; }

std::string ReadAll(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

class EcosockdAgentOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv_));
    ASSERT_EQ(0, fcntl(sv_[0], F_SETFL, O_NONBLOCK));
    ASSERT_EQ(0, fcntl(sv_[1], F_SETFL, O_NONBLOCK));
  }
  void TearDown() override {
    close(sv_[0]);
    close(sv_[1]);
  }
  int sv_[2];
  ecosockd::AgentOutput output_;
};

// More than a small socket buffer takes, in one write: the write ends inside
// a message, what is left is kept from the first message not wholly sent,
// and as the peer reads, the stream is every message exactly once, in order.
TEST_F(EcosockdAgentOutput, FullSocketKeepsTheRestInOrder) {
  int small = 4096;
  ASSERT_EQ(0, setsockopt(sv_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
  std::string expected;
  for (int i = 1; expected.size() < 50000; ++i) {
    std::string m = Message(i);
    expected += m;
    ASSERT_TRUE(ecosockd::appendOutput(&output_, m.data(), m.size()));
  }
  ASSERT_EQ(ecosockd::kOutputKept, ecosockd::writeOutput(sv_[0], &output_));
  std::string got = ReadAll(sv_[1]);
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), expected.size());
  size_t end = got.size() >= 2 ? expected.rfind("\r\n", got.size() - 2) : std::string::npos;
  size_t start = end == std::string::npos ? 0 : end + 2;
  std::string first = expected.substr(start, expected.find("\r\n", start) - start);
  EXPECT_EQ(first, ecosockd::firstUnsentMessage(output_));
  EXPECT_EQ(expected.size() - got.size(), ecosockd::unsentBytes(output_));
  for (int turns = 0; ecosockd::unsentBytes(output_) > 0 && turns < 10000; ++turns) {
    ASSERT_NE(ecosockd::kOutputBroken, ecosockd::writeOutput(sv_[0], &output_));
    got += ReadAll(sv_[1]);
  }
  EXPECT_EQ("", ecosockd::firstUnsentMessage(output_));
  EXPECT_EQ(expected, got);
}

TEST_F(EcosockdAgentOutput, UnsentBytesAreBounded) {
  std::string m = Message(7);
  size_t kept = 0;
  while (ecosockd::appendOutput(&output_, m.data(), m.size())) kept += m.size();
  EXPECT_LE(kept, ecosockd::kMaxUnsentBytes);
  EXPECT_GT(kept + m.size(), ecosockd::kMaxUnsentBytes);
  EXPECT_EQ(kept, ecosockd::unsentBytes(output_));
}

TEST_F(EcosockdAgentOutput, PeerGoneIsBroken) {
  close(sv_[1]);
  sv_[1] = open("/dev/null", O_RDONLY);
  std::string m = Message(1);
  ASSERT_TRUE(ecosockd::appendOutput(&output_, m.data(), m.size()));
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(ecosockd::kOutputBroken, ecosockd::writeOutput(sv_[0], &output_));
  EXPECT_EQ("100 1 10.40.0.1 80 0", ecosockd::firstUnsentMessage(output_));
}

}  // namespace
