// The daemon's signal plan, socket take-over and agent disconnects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ecosockd_fixture.h"
#include "files.h"
#include "spawn_program.h"

namespace ecosock_test {
namespace {

using EcosockdDaemon = EcosockdTest;

// A plain TEST, as the fixture's Start would create the very directory whose absence is tested
// here. Later tests get it back through that same call.
TEST(EcosockdStartUp, WithoutItsDirectoryItEndsAfterSayingWhy) {
  ASSERT_TRUE(vtx_test::RemovePath("/data/data"));
  int outputFd = -1;
  pid_t pid = vtx_test::SpawnProgram(ECOSOCKD_BIN, {}, &outputFd);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(0, vtx_test::WaitProgram(pid, 30000, &status));
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = read(outputFd, buf, sizeof buf)) > 0;) output.append(buf, n);
  close(outputFd);
  ASSERT_TRUE(WIFEXITED(status));
  // The waiter sees only the low eight bits of an exit value, so -1 would arrive as 255.
  EXPECT_EQ(255, WEXITSTATUS(status));
  EXPECT_EQ((std::vector<std::string>{"[create_socket] Error in binding the socket,",
                                      "[main] Error in creating ecosock_fd[-1] for ECOSOCK"}),
            LogTextsOf(output));
}

TEST_F(EcosockdDaemon, FlushSignalFromOutsideReleasesPendingAgents) {
  Agent idle;
  Join(&idle);
  ASSERT_TRUE(idle.Send("300 30 1\r\n"));
  // Probe returns the very next line, so getting its own answer shows that the 300 was read and is
  // still pending; an early 400 0 would come first and fail here.
  ASSERT_EQ(kProbeAnswer, idle.Probe());
  ASSERT_EQ(0, kill(daemon_.pid(), 44));
  EXPECT_EQ("400 0", idle.ReadLine());
  // That flush counts as the last one: a request now joins it at once.
  ASSERT_TRUE(idle.Send("300 30 1\r\n"));
  EXPECT_EQ("400 0", idle.ReadLine());
}

TEST_F(EcosockdDaemon, Usr2AndPipeSignalsDoNotStopIt) {
  Agent agent;
  Join(&agent);
  for (int sig : {SIGUSR2, SIGPIPE, SIGUSR2, SIGPIPE}) {
    ASSERT_EQ(0, kill(daemon_.pid(), sig));
    EXPECT_EQ(kProbeAnswer, agent.Probe());
  }
  EXPECT_TRUE(daemon_.Alive());
}

TEST_F(EcosockdDaemon, AnswerToAnAgentThatStoppedReadingClosesIt) {
  Agent gone, other;
  Join(&gone);
  Join(&other);
  int appId = gone.AppId(&daemon_);
  ASSERT_GT(appId, 0);
  // The daemon's write now fails with EPIPE (raising SIGPIPE, ignored).
  ASSERT_EQ(0, shutdown(gone.fd(), SHUT_RD));
  // Only the reading half is shut, so both requests still reach the daemon. They go out in one
  // send to be taken in one read.
  ASSERT_TRUE(gone.Send("100 6 10.10.0.1 443 0\r\n100 6 10.10.0.1 443 0\r\n"));
  std::string failed = "[__queryTimeout] Write failed, appId[" + std::to_string(appId) +
                       "], sock_fd[6], IP[10.10.0.1], Port[443], timeout[0]";
  EXPECT_TRUE(daemon_.WaitForLog(failed));
  // Everything the daemon logs about that read comes before the other
  // agent's own log line.
  int otherId = other.AppId(&daemon_);
  ASSERT_TRUE(daemon_.WaitForLog("[parseProtocol] Parsing Message failed, appId[" +
                                 std::to_string(otherId) + "]"));
  size_t failures = 0;
  for (const std::string& text : daemon_.LogTexts()) failures += text == failed;
  // One failure for the read: its two answers go out in one write, and the
  // agent is closed at that write's failure.
  EXPECT_EQ(1u, failures);
}

TEST_F(EcosockdDaemon, ClosureToAnAgentThatStoppedReadingClosesItAndGoesOn) {
  Agent gone, idle, opener;
  Join(&gone);
  Join(&idle);
  Join(&opener);
  ASSERT_TRUE(gone.Send("300 30 1\r\n"));
  ASSERT_EQ(kProbeAnswer, gone.Probe());
  ASSERT_TRUE(idle.Send("300 30 2\r\n"));
  ASSERT_EQ(kProbeAnswer, idle.Probe());
  ASSERT_EQ(0, shutdown(gone.fd(), SHUT_RD));
  // A 100 request releases the pending agents besides being answered. The idle agent must get its
  // 400 0 even though the write to the other one fails.
  ASSERT_TRUE(opener.Send("100 2 10.11.0.1 80 0\r\n"));
  EXPECT_EQ("100 2 10.11.0.1 80 0", opener.ReadLine());
  EXPECT_EQ("400 0", idle.ReadLine());
  EXPECT_TRUE(daemon_.WaitForLog("[ecosock_multicast_BatchClosure] Write failed"));
}

TEST_F(EcosockdDaemon, SecondControllerTakesOverTheSocketPath) {
  Agent early;
  Join(&early);
  ASSERT_TRUE(early.Send("200 1 10.12.0.1 443 50\r\n"));
  ASSERT_EQ(kProbeAnswer, early.Probe());
  // Both daemons run from here on. Start succeeds only if the probe's bad line shows in the second
  // one's own log, which proves that the path now leads there.
  Daemon second;
  ASSERT_TRUE(second.Start()) << second.Output();
  // Newcomers reach the second controller, which knows nothing yet.
  Agent late;
  Join(&late);
  ASSERT_TRUE(late.Send("100 1 10.12.0.1 443 0\r\n"));
  EXPECT_EQ("100 1 10.12.0.1 443 0", late.ReadLine());
  // The first still serves the agent it has.
  ASSERT_TRUE(early.Send("100 2 10.12.0.1 443 0\r\n"));
  EXPECT_EQ("100 2 10.12.0.1 443 50", early.ReadLine());
  EXPECT_TRUE(second.Alive());
}

TEST_F(EcosockdDaemon, LineWithoutCodeIsLoggedAndTheRestOfTheReadHandled) {
  Agent agent;
  Join(&agent);
  int appId = agent.AppId(&daemon_);
  ASSERT_GT(appId, 0);
  // Counted after AppId, whose own bad line has already been logged. The send below holds three
  // lines without a code, among them the empty one and the bare 42, so exactly three texts must
  // follow.
  size_t logged = daemon_.LogTexts().size();
  ASSERT_TRUE(agent.Send("hello there\r\n\r\n42\r\n100 3 10.13.0.1 80 0\r\n"));
  EXPECT_EQ("100 3 10.13.0.1 80 0", agent.ReadLine());
  ASSERT_TRUE(daemon_.LoggedMoreThan(logged + 2));
  std::string failed = "[parseProtocol] Parsing Message failed, appId[" + std::to_string(appId) + "]";
  std::vector<std::string> texts = daemon_.LogTexts();
  EXPECT_EQ(std::vector<std::string>(3, failed),
            std::vector<std::string>(texts.begin() + logged, texts.end()));
}

TEST_F(EcosockdDaemon, DisconnectDropsTheAgentsConnections) {
  int appId = -1;
  int baseline = daemon_.OpenDescriptors();
  {
    Agent leaving;
    Join(&leaving);
    appId = leaving.AppId(&daemon_);
    ASSERT_GT(appId, 0);
    ASSERT_TRUE(leaving.Send("100 5 10.14.0.1 80 0\r\n"));
    ASSERT_EQ("100 5 10.14.0.1 80 0", leaving.ReadLine());
  }
  // Until the daemon has closed its end the number stays taken. Once it has, accept hands out the
  // lowest free number, which is the one just released.
  ASSERT_TRUE(WaitForDescriptors(baseline));
  // The next agent is given the freed descriptor number, but no record.
  Agent next;
  Join(&next);
  ASSERT_EQ(appId, next.AppId(&daemon_));
  // 500 asks to drop connection 5, which the agent that left had opened under this same number; a
  // leftover record would be found and the text not logged.
  ASSERT_TRUE(next.Send("500 5 1\r\n"));
  EXPECT_TRUE(daemon_.WaitForLog("[ecosock_remove_connId] AppId[" + std::to_string(appId) +
                                 "], ConnId[5] Not found"));
}

TEST_F(EcosockdDaemon, PendingAgentThatLeftIsForgottenBeforeItsNumberIsReused) {
  int appId = -1;
  int baseline = daemon_.OpenDescriptors();
  {
    Agent leaving;
    Join(&leaving);
    appId = leaving.AppId(&daemon_);
    ASSERT_TRUE(leaving.Send("300 30 1\r\n"));
    // The answer shows that the request was pending before the agent leaves; without it the test
    // could pass with nothing to forget.
    ASSERT_EQ(kProbeAnswer, leaving.Probe());
  }
  ASSERT_TRUE(WaitForDescriptors(baseline));
  Agent next, opener;
  // Must join before the opener, which would otherwise be given the freed number.
  Join(&next);
  ASSERT_EQ(appId, next.AppId(&daemon_));
  Join(&opener);
  ASSERT_TRUE(opener.Send("100 1 10.15.0.1 80 0\r\n"));
  ASSERT_EQ("100 1 10.15.0.1 80 0", opener.ReadLine());
  // No closure meant for the agent that left reaches its successor.
  EXPECT_EQ(kProbeAnswer, next.Probe());
}

}  // namespace
}  // namespace ecosock_test
