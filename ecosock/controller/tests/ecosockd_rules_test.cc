// The shared timeout table and the batch-closure decision, through the real
// daemon and real agent connections.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>

#include "ecosockd_fixture.h"

namespace ecosock_test {
namespace {

using EcosockdRules = EcosockdTest;

// One agent reports, another asks: the shared table answers.
TEST_F(EcosockdRules, ReportedTimeoutsAnswerOtherAgentsQueries) {
  struct {
    const char* reports;
    const char* query;
    const char* answer;
  } cases[] = {
      {"200 12 93.184.216.34 443 61\r\n", "100 7 93.184.216.34 443 0", "100 7 93.184.216.34 443 61"},
      // Another port is another endpoint.
      {"", "100 8 93.184.216.34 80 0", "100 8 93.184.216.34 80 0"},
      {"", "100 5 10.0.0.1 8080 0", "100 5 10.0.0.1 8080 0"},
      // A report of 0 overwrites what was known.
      {"200 3 10.1.1.1 443 30\r\n200 3 10.1.1.1 443 0\r\n", "100 4 10.1.1.1 443 0",
       "100 4 10.1.1.1 443 0"},
      // A report without a connection id is still stored.
      {"200 0 10.2.2.2 80 17\r\n", "100 0 10.2.2.2 80 0", "100 0 10.2.2.2 80 17"},
      // The answer echoes connId, ip and port as they came.
      {"", "100 -3 10.2.2.2 80 0", "100 -3 10.2.2.2 80 17"},
  };
  Agent reporter, asker;
  Join(&reporter);
  Join(&asker);
  for (const auto& c : cases) {
    ASSERT_TRUE(reporter.Send(c.reports));
    ASSERT_EQ(kProbeAnswer, reporter.Probe());
    ASSERT_TRUE(asker.Send(std::string(c.query) + "\r\n"));
    EXPECT_EQ(c.answer, asker.ReadLine()) << c.query;
  }
}

struct RegistrationCase {
  const char* registration;
  bool flushesAtOnce;
};

void PrintTo(const RegistrationCase& c, std::ostream* os) {
  *os << std::string(c.registration, strlen(c.registration) - 2);
}

class EcosockdRegistration : public EcosockdTest,
                             public ::testing::WithParamInterface<RegistrationCase> {};

// Lines of one agent are handled in order, so a 400 caused by the 300 comes
// before the probe's answer, and a pending agent sees the answer first.
TEST_P(EcosockdRegistration, UrgentRequestsFlushAtOnceOthersWait) {
  Agent idle, opener;
  Join(&idle);
  Join(&opener);
  ASSERT_TRUE(idle.Send(GetParam().registration));
  if (GetParam().flushesAtOnce) {
    EXPECT_EQ("400 0", idle.ReadLine());
    EXPECT_EQ(kProbeAnswer, idle.Probe());
    return;
  }
  EXPECT_EQ(kProbeAnswer, idle.Probe());
  // The next connection anybody opens releases the waiting agent.
  ASSERT_TRUE(opener.Send("100 9 10.3.3.3 443 0\r\n"));
  EXPECT_EQ("400 0", idle.ReadLine());
  EXPECT_EQ("100 9 10.3.3.3 443 0", opener.ReadLine());
}

INSTANTIATE_TEST_SUITE_P(GuardTimeouts, EcosockdRegistration,
                         ::testing::Values(RegistrationCase{"300 4 100\r\n", true},
                                           RegistrationCase{"300 5 100\r\n", false},
                                           RegistrationCase{"300 0 100\r\n", true},
                                           RegistrationCase{"300 60 100\r\n", false}));

class EcosockdAfterFlush : public EcosockdTest,
                           public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(EcosockdAfterFlush, RequestsCloseToTheLastFlushJoinIt) {
  Agent first, later;
  Join(&first);
  Join(&later);
  int flushSecond = FlushAt(&first);
  SleepUntilSecond(flushSecond + GetParam().first);
  ASSERT_TRUE(later.Send("300 30 200\r\n"));
  int sentAfter = NowSeconds() - flushSecond;
  // A request meant to join must not have slipped past the window.
  ASSERT_TRUE(GetParam().second ? sentAfter <= 4 : sentAfter >= 5) << sentAfter << " s";
  if (GetParam().second) {
    EXPECT_EQ("400 0", later.ReadLine());
  }
  EXPECT_EQ(kProbeAnswer, later.Probe());
}

INSTANTIATE_TEST_SUITE_P(SecondsAfterFlush, EcosockdAfterFlush,
                         ::testing::Values(std::make_pair(0, true), std::make_pair(4, true),
                                           std::make_pair(5, false)));

TEST_F(EcosockdRules, TwoRegistrationsOfOneAgentGetOneClosure) {
  Agent idle, opener;
  Join(&idle);
  Join(&opener);
  ASSERT_TRUE(idle.Send("300 9 1\r\n300 9 1\r\n"));
  ASSERT_EQ(kProbeAnswer, idle.Probe());
  ASSERT_TRUE(opener.Send("200 2 10.4.4.4 443 20\r\n"));
  EXPECT_EQ("400 0", idle.ReadLine());
  EXPECT_EQ(kProbeAnswer, idle.Probe());
}

TEST_F(EcosockdRules, EveryPendingAgentIsReleasedTogether) {
  Agent a, b, opener;
  Join(&a);
  Join(&b);
  Join(&opener);
  ASSERT_TRUE(a.Send("300 9 1\r\n"));
  ASSERT_EQ(kProbeAnswer, a.Probe());
  ASSERT_TRUE(b.Send("300 9 2\r\n"));
  ASSERT_EQ(kProbeAnswer, b.Probe());
  ASSERT_TRUE(opener.Send("100 1 10.5.5.5 80 0\r\n"));
  EXPECT_EQ("100 1 10.5.5.5 80 0", opener.ReadLine());
  EXPECT_EQ("400 0", a.ReadLine());
  EXPECT_EQ("400 0", b.ReadLine());
}

TEST_F(EcosockdRules, EmptyFlushLeavesTheLastFlushTimeAlone) {
  Agent idle, opener;
  Join(&idle);
  Join(&opener);
  ASSERT_TRUE(opener.Send("100 1 10.6.6.6 80 0\r\n"));
  ASSERT_EQ("100 1 10.6.6.6 80 0", opener.ReadLine());
  // Had the empty flush counted, this request would join it at once.
  ASSERT_TRUE(idle.Send("300 9 1\r\n"));
  EXPECT_EQ(kProbeAnswer, idle.Probe());
}

TEST_F(EcosockdRules, QueryWithConnIdZeroIsNeitherRecordedNorFlushed) {
  Agent idle, asker;
  Join(&idle);
  Join(&asker);
  ASSERT_TRUE(idle.Send("300 9 1\r\n"));
  ASSERT_EQ(kProbeAnswer, idle.Probe());
  ASSERT_TRUE(asker.Send("100 0 10.7.7.7 80 0\r\n"));
  ASSERT_EQ("100 0 10.7.7.7 80 0", asker.ReadLine());
  EXPECT_EQ(kProbeAnswer, idle.Probe());
  int appId = asker.AppId(&daemon_);
  ASSERT_GT(appId, 0);
  ASSERT_TRUE(asker.Send("500 0 1\r\n"));
  std::string notFound = "[ecosock_remove_connId] AppId[" + std::to_string(appId) +
                         "], ConnId[0] Not found";
  EXPECT_TRUE(daemon_.WaitForLog(notFound));
}

TEST_F(EcosockdRules, DeregisteredConnectionLeavesTheRecord) {
  Agent agent;
  Join(&agent);
  int appId = agent.AppId(&daemon_);
  ASSERT_GT(appId, 0);
  // 500 for a connection never reported, by an agent without a record.
  ASSERT_TRUE(agent.Send("500 4 1\r\n"));
  ASSERT_EQ(kProbeAnswer, agent.Probe());
  std::string notFound =
      "[ecosock_remove_connId] AppId[" + std::to_string(appId) + "], ConnId[4] Not found";
  EXPECT_TRUE(daemon_.WaitForLog(notFound));
  size_t logged = daemon_.LogTexts().size();
  // With a record, removing an entry (listed or not) logs nothing.
  ASSERT_TRUE(agent.Send("100 4 10.8.8.8 80 0\r\n500 4 1\r\n500 4 1\r\n"));
  ASSERT_EQ("100 4 10.8.8.8 80 0", agent.ReadLine());
  ASSERT_EQ(kProbeAnswer, agent.Probe());
  // The next log line is the one a line without a code makes.
  ASSERT_TRUE(agent.Send("?\r\n"));
  ASSERT_TRUE(daemon_.LoggedMoreThan(logged));
  EXPECT_EQ("[parseProtocol] Parsing Message failed, appId[" + std::to_string(appId) + "]",
            daemon_.LogTexts()[logged]);
}

TEST_F(EcosockdRules, RestartedControllerKnowsNoTimeout) {
  Agent reporter;
  Join(&reporter);
  ASSERT_TRUE(reporter.Send("200 3 10.9.9.9 443 45\r\n"));
  ASSERT_EQ(kProbeAnswer, reporter.Probe());
  daemon_.Kill();
  ASSERT_TRUE(daemon_.Start());
  Agent asker;
  Join(&asker);
  ASSERT_TRUE(asker.Send("100 3 10.9.9.9 443 0\r\n"));
  EXPECT_EQ("100 3 10.9.9.9 443 0", asker.ReadLine());
}

}  // namespace
}  // namespace ecosock_test
