// Who may use the control socket: the real daemon, and clients of other uids
// started in the phone root as the phone's processes would be.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "daemon_harness.h"
#include "spawn_program.h"

namespace {

using vtx_test::Identity;
using wakescope_test::ControlTexts;
using wakescope_test::DaemonTest;
using wakescope_test::PhoneSetup;
using Texts = std::vector<std::string>;

const std::string kRefusedPrefix = "client uid=";
const Identity kApplication = {10050, 10050, {3003}};  // an application with network access
const Identity kOtherUserApplication = {1010050, 1010050, {}};

// Everything the program printed, once it ended (within a safety limit).
std::string OutputOf(pid_t pid, int fd, int* status) {
  std::string out;
  char buf[256];
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (vtx_test::WaitProgram(pid, 30000, status) != 0) *status = -1;
  return out;
}

int RunAs(const Identity& who, const std::string& program, const std::vector<std::string>& args,
          std::string* output = nullptr) {
  int fd = -1;
  const pid_t pid = vtx_test::SpawnProgramAs(who, program, args, &fd);
  if (pid < 0) return -1;
  int status = 0;
  const std::string out = OutputOf(pid, fd, &status);
  if (output != nullptr) *output = out;
  return status;
}

Texts Refusals(const Texts& texts) {
  Texts out;
  for (const std::string& t : texts) {
    if (t.compare(0, kRefusedPrefix.size(), kRefusedPrefix) == 0) out.push_back(t);
  }
  return out;
}

class ControlPeerTest : public DaemonTest {
 protected:
  void SetUp() override {
    PhoneSetup setup;
    setup.enable_file = "debug\n";
    StartServing(setup);
  }
  // A message from root after the others, so that every earlier client has been served.
  void Settle() {
    Send(10, "after");
    ASSERT_TRUE(daemon_.WaitForRecord("  1000.000, 10, after\n")) << daemon_.Output();
  }
};

struct PeerCase {
  const char* name;
  Identity who;
  bool allowed;
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

class PeerIdentityTest : public ControlPeerTest, public ::testing::WithParamInterface<PeerCase> {};

// Screen on from an application would stop the wakelock records; a text with
// line breaks would write records that look like the daemon's own.
TEST_P(PeerIdentityTest, OnlyRootSystemAndShellAreServed) {
  const PeerCase& c = GetParam();
  const std::string fake = "x\n  1000.500, 101, \n  1300.000, 102, ";
  RunAs(c.who, WAKESCOPE_CTL_BIN, {"3", "screen on"});
  RunAs(c.who, WAKESCOPE_CTL_BIN, {"1", fake});
  Settle();
  const Texts refusals = Refusals(daemon_.Texts());
  if (c.allowed) {
    EXPECT_EQ(ControlTexts(daemon_.Texts()),
              (Texts{"recevd action=3 screen on", "wr log   1000.000, 3, screen on\n", "recevd action=1 " + fake,
                     "c log   1000.000, 1, " + fake + "\n", "recevd action=10 after",
                     "c log   1000.000, 10, after\n"}));
    EXPECT_EQ(refusals, Texts{});
  } else {
    EXPECT_EQ(ControlTexts(daemon_.Texts()),
              (Texts{"recevd action=10 after", "wr log   1000.000, 10, after\n"}));
    ASSERT_EQ(refusals.size(), 1u) << daemon_.Output();  // the second came within a second
    const std::string head = kRefusedPrefix + std::to_string(c.who.uid) + " pid=";
    const std::string tail = " refused (0 more unlogged)";
    EXPECT_EQ(refusals[0].compare(0, head.size(), head), 0) << refusals[0];
    ASSERT_GT(refusals[0].size(), head.size() + tail.size());
    EXPECT_EQ(refusals[0].substr(refusals[0].size() - tail.size()), tail);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeerIdentityTest,
    ::testing::Values(PeerCase{"Root", {0, 0, {}}, true}, PeerCase{"System", {1000, 1000, {}}, true},
                      PeerCase{"Shell", {2000, 2000, {1007, 3003}}, true},
                      PeerCase{"Application", kApplication, false},
                      PeerCase{"ApplicationOfAnotherUser", kOtherUserApplication, false},
                      PeerCase{"RadioService", {1001, 1001, {}}, false}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return info.param.name; });

long MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

// The count a refusal line carries of the refusals it left out.
unsigned Unlogged(const std::string& line) {
  unsigned n = 0;
  const size_t at = line.find(" refused (");
  return at != std::string::npos && sscanf(line.c_str() + at, " refused (%u more unlogged)", &n) == 1 ? n : ~0u;
}

TEST_F(ControlPeerTest, AFloodFromAnApplicationWritesNothingAndIsLoggedOnceASecond) {
  const long start = MonotonicSeconds();
  std::string out;
  ASSERT_EQ(RunAs(kApplication, WAKESCOPE_CLIENTS_BIN, {"send", "2000", "1", "flood"}, &out), 0) << out;
  Settle();
  const long seconds = MonotonicSeconds() - start;
  EXPECT_EQ(ControlTexts(daemon_.Texts()), (Texts{"recevd action=10 after", "wr log   1000.000, 10, after\n"}));
  const Texts refusals = Refusals(daemon_.Texts());
  ASSERT_GE(refusals.size(), 1u);
  EXPECT_LE(refusals.size(), static_cast<size_t>(seconds + 1));
  unsigned counted = 0;
  for (const std::string& line : refusals) counted += 1 + Unlogged(line);
  EXPECT_LE(counted, 2000u);  // the last ones wait for the next line
  EXPECT_EQ(Unlogged(refusals[0]), 0u);
}

// Idle connections of an application are closed at once, unread, instead of
// each holding a real screen event back.
TEST_F(ControlPeerTest, IdleConnectionsOfAnApplicationAreClosedUnread) {
  int fd = -1;
  const pid_t holder = vtx_test::SpawnProgramAs(kApplication, WAKESCOPE_CLIENTS_BIN, {"hold", "16"}, &fd);
  ASSERT_GT(holder, 0);
  int status = 0;
  const std::string out = OutputOf(holder, fd, &status);
  EXPECT_EQ(out, "held 16\nclosed 16\n");
  Settle();
  EXPECT_EQ(ControlTexts(daemon_.Texts()), (Texts{"recevd action=10 after", "wr log   1000.000, 10, after\n"}));
  const Texts refusals = Refusals(daemon_.Texts());
  ASSERT_GE(refusals.size(), 1u) << daemon_.Output();
  unsigned counted = 0;
  for (const std::string& line : refusals) counted += 1 + Unlogged(line);
  EXPECT_LE(counted, 16u);
}

}  // namespace
