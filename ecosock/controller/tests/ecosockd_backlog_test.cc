// A daemon out of descriptors leaves connections in the listening backlog;
// every agent that leaves must make room for one of them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ecosockd_fixture.h"

namespace ecosock_test {
namespace {

using EcosockdBacklog = EcosockdTest;
using Agents = std::vector<std::unique_ptr<Agent>>;

// Lowers the daemon's soft descriptor limit so that `room` more fit.
void LimitDescriptors(Daemon* daemon, int room) {
  struct rlimit limit;
  ASSERT_EQ(0, prlimit(daemon->pid(), RLIMIT_NOFILE, nullptr, &limit));
  limit.rlim_cur = static_cast<rlim_t>(daemon->OpenDescriptors() + room);
  ASSERT_EQ(0, prlimit(daemon->pid(), RLIMIT_NOFILE, &limit, nullptr));
}

void ConnectMore(Agents* agents, int count) {
  for (int i = 0; i < count; ++i) {
    agents->emplace_back(new Agent);
    ASSERT_TRUE(agents->back()->Connect());
  }
}

// Each agent in [from, to) asks once and must be answered.
void ExpectServed(Agents* agents, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    ASSERT_EQ(kProbeAnswer, (*agents)[i]->Probe()) << "agent " << i;
  }
}

// The listening descriptor's number depends on the runtime (qemu keeps some
// of its own), so only the text before it is compared.
bool LoggedWithPrefix(Daemon* daemon, const std::string& prefix) {
  for (int waited = 0; waited < kReplyTimeoutMs; waited += 10) {
    for (const std::string& text : daemon->LogTexts()) {
      if (text.rfind(prefix, 0) == 0 && text.back() == ']') return true;
    }
    usleep(10 * 1000);
  }
  return false;
}

TEST_F(EcosockdBacklog, ConnectionsLeftInTheBacklogAreServedOnceOthersLeave) {
  const int room = 30;
  int baseline = daemon_.OpenDescriptors();
  LimitDescriptors(&daemon_, room);
  Agents agents;
  // More than fit: the first ones are accepted, the rest wait in the backlog.
  ConnectMore(&agents, room + 20);
  ExpectServed(&agents, 0, room - 5);
  EXPECT_TRUE(LoggedWithPrefix(
      &daemon_, "[processECOSOCKConnection] Error in accepting requests: appId[-1], ecosock_fd["));
  EXPECT_TRUE(LoggedWithPrefix(
      &daemon_, "[main] Error in processing ECOSOCK connection request: signal[37], ecosock_fd["));
  // The first ones leave: those that waited are taken up without any new
  // connection arriving to raise a signal.
  for (int i = 0; i < room - 5; ++i) agents[i]->Close();
  ExpectServed(&agents, room - 5, agents.size());
  // Newcomers beyond the room wait too, until the earlier ones leave.
  ConnectMore(&agents, room);
  for (size_t i = room - 5; i < room + 20; ++i) agents[i]->Close();
  ExpectServed(&agents, room + 20, agents.size());
  agents.clear();
  EXPECT_TRUE(WaitForDescriptors(baseline));
}

}  // namespace
}  // namespace ecosock_test
