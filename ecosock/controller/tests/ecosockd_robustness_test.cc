// Bad input, vanishing clients and many connections: the daemon keeps
// serving and gives back every descriptor it took.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ecosockd_fixture.h"
#include "files.h"

namespace ecosock_test {
namespace {

using EcosockdRobustness = EcosockdTest;

TEST_F(EcosockdRobustness, OverLongFieldsAndLinesAreRefused) {
  Agent agent, other;
  Join(&agent);
  Join(&other);
  const std::string ip31(31, '1');
  const std::string ip32(32, '2');
  const std::string refused[] = {
      "100 3 " + ip32 + " 80 0\r\n",
      "200 3 " + ip32 + " 80 9\r\n",
      std::string(1023, 'x') + "\r\n",
      std::string(5000, '7') + "\r\n",
  };
  for (const std::string& sent : refused) {
    ASSERT_TRUE(agent.Send(sent));
    // Signals are served in order: once the other agent is answered, the
    // daemon has read (and dropped) what this one sent.
    ASSERT_EQ(kProbeAnswer, other.Probe());
    EXPECT_EQ(kProbeAnswer, agent.Probe()) << sent.substr(0, 40);
  }
  // An ip of 31 characters still fits; its key does not, so nothing is known.
  ASSERT_TRUE(agent.Send("200 3 " + ip31 + " 80 9\r\n100 3 " + ip31 + " 80 0\r\n"));
  EXPECT_EQ("100 3 " + ip31 + " 80 0", agent.ReadLine());
}

// A message is handled once its CR LF arrives, however the writes cut it.
TEST_F(EcosockdRobustness, MessageCutAcrossWritesIsHandledWhenComplete) {
  Agent agent, other;
  Join(&agent);
  Join(&other);
  const std::vector<std::string> pieces[] = {
      {"100 3 10.20.0.1 80 0", "\r\n"},
      {"100 3 10.20.0.1 8", "0 0\r", "\n"},
      {"1", "00 3 10.20.0.1 80 0\r\n"},
  };
  for (const auto& writes : pieces) {
    for (const std::string& piece : writes) {
      ASSERT_TRUE(agent.Send(piece));
      // Once the other agent is answered the daemon has read this piece.
      ASSERT_EQ(kProbeAnswer, other.Probe());
    }
    EXPECT_EQ("100 3 10.20.0.1 80 0", agent.ReadLine()) << writes.front();
  }
}

// Many messages queued at once, one write each, from one client and from
// eight: each read of 1024 bytes ends inside a message, and none is lost.
TEST_F(EcosockdRobustness, QueuedMessagesAreNeverLost) {
  for (int clients : {1, 8}) {
    std::vector<std::unique_ptr<Agent>> agents;
    for (int c = 0; c < clients; ++c) {
      agents.emplace_back(new Agent);
      Join(agents.back().get());
      ASSERT_EQ(kProbeAnswer, agents.back()->Probe());
    }
    // Stopped, the daemon reads nothing until every message is queued.
    ASSERT_EQ(0, kill(daemon_.pid(), SIGSTOP));
    const int messages = 200;
    for (int i = 1; i <= messages; ++i) {
      for (int c = 0; c < clients; ++c) {
        ASSERT_TRUE(agents[c]->Send("100 " + std::to_string(i) + " 10.24." + std::to_string(c) +
                                    ".1 " + std::to_string(80 + i % 7) + " 0\r\n"));
      }
    }
    ASSERT_EQ(0, kill(daemon_.pid(), SIGCONT));
    for (int i = 1; i <= messages; ++i) {
      for (int c = 0; c < clients; ++c) {
        ASSERT_EQ("100 " + std::to_string(i) + " 10.24." + std::to_string(c) + ".1 " +
                      std::to_string(80 + i % 7) + " 0",
                  agents[c]->ReadLine())
            << clients << " clients, client " << c << ", message " << i;
      }
    }
  }
}

TEST_F(EcosockdRobustness, LongestLineThatFitsIsHandled) {
  Agent agent;
  Join(&agent);
  // 1022 characters and CR LF fill one read exactly.
  std::string line = "100 3 10.21.0.1 80 0";
  line += std::string(1022 - line.size(), ' ');
  ASSERT_TRUE(agent.Send(line + "\r\n"));
  EXPECT_EQ("100 3 10.21.0.1 80 0", agent.ReadLine());
}

TEST_F(EcosockdRobustness, RandomBytesFromManyClientsLeaveItServing) {
  int baseline = daemon_.OpenDescriptors();
  std::mt19937 random(20261218);
  std::vector<std::unique_ptr<Agent>> noisy;
  for (int i = 0; i < 40; ++i) {
    noisy.emplace_back(new Agent);
    Join(noisy.back().get());
  }
  for (int round = 0; round < 20; ++round) {
    for (auto& agent : noisy) {
      std::string bytes(1 + random() % 3000, '\0');
      for (char& b : bytes) b = static_cast<char>(random());
      // Sprinkle CR LF and real codes so lines form and reach the handlers.
      if (random() % 2) bytes += "\r\n300 " + std::to_string(random() % 9) + " 1\r\n";
      if (random() % 3 == 0) bytes += "100 " + std::to_string(random() % 7) + " 10.22.0.1 80\r\n";
      agent->Send(bytes);
    }
  }
  // Some vanish mid-message, the others simply leave.
  for (size_t i = 0; i < noisy.size(); i += 2) noisy[i]->Send("100 7 10.22.0.");
  noisy.clear();
  Agent fresh;
  Join(&fresh);
  ASSERT_TRUE(fresh.Send("200 1 10.22.0.9 443 33\r\n100 2 10.22.0.9 443 0\r\n"));
  std::string line;
  while ((line = fresh.ReadLine()) == "400 0") {
  }
  EXPECT_EQ("100 2 10.22.0.9 443 33", line);
  fresh.Close();
  EXPECT_TRUE(WaitForDescriptors(baseline));
}

// Anyone of the same user may queue the data signal, naming any number.
TEST_F(EcosockdRobustness, DataSignalsFromOutsideNamingAnyNumberAreHarmless) {
  Agent agent;
  Join(&agent);
  for (int fd : {0x7fffffff, 1000000, 999, -5, 2}) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    info.si_signo = 41;
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_fd = fd;
    ASSERT_EQ(0, syscall(SYS_rt_sigqueueinfo, daemon_.pid(), 41, &info)) << fd;
    EXPECT_EQ(kProbeAnswer, agent.Probe()) << fd;
  }
}

// Every second client waits for its answer, the others leave at once.
void ComeAndGo(int clients, int atOnce) {
  for (int wave = 0; wave < clients / atOnce; ++wave) {
    std::vector<std::unique_ptr<Agent>> agents;
    for (int i = 0; i < atOnce; ++i) {
      agents.emplace_back(new Agent);
      ASSERT_TRUE(agents.back()->Connect());
      ASSERT_TRUE(agents.back()->Send("100 " + std::to_string(i + 1) + " 10.23.0.1 80 0\r\n"));
    }
    for (int i = 0; i < atOnce; i += 2) {
      ASSERT_EQ("100 " + std::to_string(i + 1) + " 10.23.0.1 80 0", agents[i]->ReadLine())
          << "wave " << wave << ", client " << i;
    }
  }
}

TEST_F(EcosockdRobustness, ThousandClientsComeAndGo) {
  int baseline = daemon_.OpenDescriptors();
  ComeAndGo(1000, 100);
  EXPECT_TRUE(WaitForDescriptors(baseline));
  Agent last;
  Join(&last);
  EXPECT_EQ(kProbeAnswer, last.Probe());
}

// The user's queued signals as /proc reports them ("SigQ: queued/limit").
int QueuedSignals() {
  std::string status = vtx_test::ReadFileOr("/proc/self/status");
  size_t at = status.find("SigQ:");
  return at == std::string::npos ? -1 : atoi(status.c_str() + at + 5);
}

// With the real-time queue nearly full the kernel falls back to SIGIO and
// queued hand-overs fail: nothing may be lost for good.
TEST_F(EcosockdRobustness, KeepsServingWhenTheSignalQueueOverflows) {
  daemon_.Kill();
  // The count is the whole user's, which other processes change meanwhile:
  // a daemon that could not even create its timer is tried with more room.
  // Only the soft limit moves, so each retry may raise it again.
  struct rlimit limit;
  ASSERT_EQ(0, getrlimit(RLIMIT_SIGPENDING, &limit));
  bool started = false;
  for (int room : {40, 120, 400}) {
    int queued = QueuedSignals();
    ASSERT_GE(queued, 0);
    limit.rlim_cur = static_cast<rlim_t>(queued + room);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(0, setrlimit(RLIMIT_SIGPENDING, &limit));
    if ((started = daemon_.Start())) break;
    daemon_.Kill();
  }
  ASSERT_TRUE(started) << daemon_.Output();
  int baseline = daemon_.OpenDescriptors();
  ComeAndGo(1000, 200);
  EXPECT_TRUE(WaitForDescriptors(baseline));
  Agent last;
  Join(&last);
  EXPECT_EQ(kProbeAnswer, last.Probe());
}

}  // namespace
}  // namespace ecosock_test
