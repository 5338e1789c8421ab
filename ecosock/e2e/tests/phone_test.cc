// The agent in an application that forks while its threads open sockets,
// runs programs, vforks, floods a stopped controller, and is killed in the
// middle of writing its cache file: the application never hangs, the
// controller sees what the application does, and the agent's state stays
// the application's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_processes.h"
#include "files.h"
#include "wire_controller.h"

namespace ecosock_e2e {
namespace {

const char kApp[] = "com.android.email";
const std::string kAgent = ECOSOCK_SO;

// The number after "<name> " in output; -1 when it is not there.
long long ValueAfter(const std::string& output, const std::string& name) {
  size_t at = output.find(name + " ");
  return at == std::string::npos ? -1 : atoll(output.c_str() + at + name.size() + 1);
}

bool NoSanitizerReport(const std::string& output) {
  for (const char* report : {"AddressSanitizer", "ThreadSanitizer", "runtime error:"}) {
    if (output.find(report) != std::string::npos) return false;
  }
  return true;
}

// A pid that no process has any more.
pid_t DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A fork while another thread checks the process's name must not leave the
// child waiting for that check: every child's socket call returns.
TEST(EcosockPhone, ChildrenForkedWhileThreadsOpenSocketsAllFinish) {
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, "ecosock-phone-app", {"fork-storm", "1000"},
                               kAgent));
  EXPECT_EQ(0, app.WaitExit(6 * kWaitMs)) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("children 1000 hung 0 failed 0\n"))
      << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A program the application runs does not inherit the agent's controller
// connection: the controller sees its end when the application ends.
TEST(EcosockPhone, ProgramsTheApplicationRunsDoNotHoldTheControllerConnection) {
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"exec-child"}, kAgent));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << app.Output();
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  long long program = ValueAfter(app.Output(), "program");
  ASSERT_GT(program, 0) << app.Output();
  EXPECT_TRUE(controller.WaitEnd(5000)) << "the program holds the agent's connection";
  kill(static_cast<pid_t>(program), SIGKILL);
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A vfork child shares the application's memory but closes only its own
// descriptor: the session stays, and the one removal the controller hears
// of is the application's own close.
class EcosockPhoneVfork : public ::testing::TestWithParam<const char*> {};

TEST_P(EcosockPhoneVfork, ChildsCloseLeavesTheApplicationsSession) {
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {GetParam()}, kAgent));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << app.Output();
  ASSERT_TRUE(app.WaitForText("open ")) << app.Output();
  std::string fd = std::to_string(ValueAfter(app.Output(), "open"));
  EXPECT_EQ("100 " + fd + " 127.0.0.5 7005 0", controller.ReadLine(kWaitMs)) << app.Output();
  std::string removal = controller.ReadLine(kWaitMs);
  EXPECT_EQ("500 " + fd + " " + std::to_string(app.pid()), removal) << app.Output();
  // The application looked its session up after the child ended; its lines
  // may reach the test's pipe a little after the removal reached the controller.
  EXPECT_TRUE(app.WaitForText("closing\n")) << app.Output();
  std::string seen = app.Output();
  EXPECT_NE(std::string::npos, seen.find("session kept\n")) << seen;
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_EQ("", controller.ReadLine(300));
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

INSTANTIATE_TEST_SUITE_P(EndOfTheChild, EcosockPhoneVfork,
                         ::testing::Values("vfork-exit", "vfork-exec"));

// With the controller stopped the agent's thread cannot send, while the
// application goes on connecting: the queue keeps to its bound, the drops
// are counted in the log, and once the controller runs again the agent
// drains its queue and is answered.
TEST(EcosockPhone, StoppedControllerLeavesTheQueueBoundedAndTheAgentWorksOn) {
  vtx_test::DaemonProcess daemon;
  ASSERT_TRUE(StartController(&daemon)) << daemon.Output();
  ASSERT_TRUE(TeachController("127.0.0.8", 7008, 42));
  ASSERT_EQ(0, kill(daemon.pid(), SIGSTOP));
  InstallApp(kApp);
  App app;
  const char* connections = Emulated() ? "6000" : "20000";
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"flood", connections}, kAgent));
  bool flooded = app.WaitForText("flooded most ", 6 * kWaitMs);
  kill(daemon.pid(), SIGCONT);
  ASSERT_TRUE(flooded) << app.Output();
  long long most = ValueAfter(app.Output(), "flooded most");
  EXPECT_LE(most, 4096) << app.Output();
  EXPECT_GT(most, 1000) << "the controller did not hold the agent up";
  EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
  std::string output = app.Output();
  EXPECT_NE(std::string::npos, output.find("answered 42\n")) << output;
  EXPECT_NE(std::string::npos,
            output.find("[sendData] queue full at 4096 notifications, dropping the oldest\n"))
      << output;
  const std::string drained = "[recvData] queue drained, ";
  size_t at = output.find(drained);
  ASSERT_NE(std::string::npos, at) << output;
  long long dropped = atoll(output.c_str() + at + drained.size());
  EXPECT_GT(dropped, 0);
  EXPECT_LE(dropped, 2LL * atoll(connections));
  EXPECT_NE(std::string::npos,
            output.find(" notifications dropped while it was full\n", at + drained.size()))
      << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
  daemon.Kill();
}

// The cache file's new content is on the disk before it takes the file's
// name.
TEST(EcosockPhone, CacheDumpIsSyncedBeforeItReplacesTheFile) {
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp(kApp);
  const std::string cache = CacheFileOf(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"learn", cache},
                               kAgent + ":" + ECOSOCK_SYNC_PROBE_SO));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << app.Output();
  ASSERT_TRUE(app.WaitForText("open ")) << app.Output();
  std::string fd = std::to_string(ValueAfter(app.Output(), "open"));
  ASSERT_EQ("100 " + fd + " 127.0.0.9 7009 0", controller.ReadLine(kWaitMs)) << app.Output();
  ASSERT_TRUE(controller.Send("100 " + fd + " 127.0.0.9 7009 30"));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("cached\n")) << output;
  const std::string temp = cache + "." + std::to_string(app.pid()) + ".tmp";
  size_t renamed = output.find("probe rename " + temp + " " + cache + "\n");
  ASSERT_NE(std::string::npos, renamed) << output;
  size_t synced = output.find("probe fsync " + temp + "\n");
  EXPECT_LT(synced, renamed) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

// What dumps of dead processes left beside the cache file goes when the
// agent starts; a live process's dump in progress and other files stay.
TEST(EcosockPhone, StartRemovesOnlyTheTemporaryFilesOfDeadProcesses) {
  InstallApp(kApp);
  const std::string cache = CacheFileOf(kApp);
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(getpid());
  const std::string dir = "/data/data/" + std::string(kApp) + "/cache/";
  struct Case {
    std::string path;
    bool stays;
  };
  const std::vector<Case> cases = {
      {cache + "." + dead + ".tmp", false},       {cache + "." + live + ".tmp", true},
      {cache + "." + dead + ".tmp.old", true},    {cache + ".x" + dead + ".tmp", true},
      {cache + "." + dead + ".0.tmp", true},      {dir + "other.txt." + dead + ".tmp", true},
      {cache + ".0.tmp", true},
  };
  for (const Case& c : cases) ASSERT_TRUE(vtx_test::WriteFile(c.path, "partial\n")) << c.path;
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"track"}, kAgent));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  ASSERT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  for (const Case& c : cases) {
    struct stat st;
    EXPECT_EQ(c.stays, stat(c.path.c_str(), &st) == 0) << c.path;
  }
}

// A close of a tracked socket closes it at once, as without the agent: its
// peer sees the end within 50 ms, for closes spread over the state
// monitor's 5 s poll (which holds every socket it polls open until it ends).
TEST(EcosockPhone, ATrackedSocketsCloseReachesItsPeerAtOnce) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"close-fin", "20", "250", "1000"},
                               kAgent));
  EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
  ASSERT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find(" late 0\n")) << app.Output();
  long long worst = ValueAfter(app.Output(), "fin worst-us");
  ASSERT_GE(worst, 0) << app.Output();
  // The emulator runs the agent's threads many times slower.
  EXPECT_LE(worst, Emulated() ? 500000 : 50000) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A library constructor forks (holding the loader's lock) while another
// thread makes the process's first socket call: neither waits for the other.
TEST(EcosockPhone, AForkFromALibraryConstructorDuringTheFirstSocketCallReturns) {
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, "ecosock-phone-app",
                               {"fork-in-constructor", ECOSOCK_FORK_CONSTRUCTOR_SO}, kAgent));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("constructor forked\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("loaded\n")) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A fork while the agent starts its threads (here right after the last one
// is created, tracking already on) gives a child that does not track: it has
// none of the threads, and the lock the starting thread holds stays held.
TEST(EcosockPhone, AForkDuringTheAgentsThreadStartGivesAChildThatDoesNotTrack) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"track"},
                               kAgent + ":" + ECOSOCK_THREAD_START_FORK_SO,
                               {"VTX_FORK_AT_THREAD=4"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("thread-start child tracking 0\n"))
      << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// The first socket call of an application comes from a vfork child: the
// agent starts in the application afterwards, with the application's pid.
TEST(EcosockPhone, AVforkChildsFirstSocketCallLeavesTheAgentToTheApplication) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"vfork-first-socket"}, kAgent));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos,
            app.Output().find("agent tracking pid " + std::to_string(app.pid()) + "\n"))
      << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("session tracked\n")) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// Writing the cache file, synced, takes the flash's time: a tracked write of
// another thread meanwhile does not wait for it, and the file still gets the
// server's timeout learnt from its close.
TEST(EcosockPhone, ATrackedWriteDoesNotWaitForTheCacheFilesDisk) {
  InstallApp(kApp);
  const std::string cache = CacheFileOf(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"learn-while-writing", cache},
                               kAgent + ":" + ECOSOCK_SYNC_PROBE_SO, {"VTX_SLOW_FSYNC_MS=600"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("cached worst-write-us ")) << output;
  EXPECT_NE(std::string::npos, output.find("probe fsync " + cache + "." +
                                           std::to_string(app.pid()) + ".tmp\n"))
      << output;
  EXPECT_LT(ValueAfter(output, "cached worst-write-us"), 300000) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

// Answers that come together, each kept in the cache file, make a few dumps
// rather than one synced write each, and a tracked write meanwhile does not
// wait for them.
TEST(EcosockPhone, AnswersThatComeTogetherShareTheirCacheDumps) {
  constexpr int kAnswers = 40;
  vtx_test::DaemonProcess daemon;
  ASSERT_TRUE(StartController(&daemon)) << daemon.Output();
  ASSERT_TRUE(TeachController("127.0.0.16", 7016, 40));
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp,
                               {"answers-while-writing", std::to_string(kAnswers)},
                               kAgent + ":" + ECOSOCK_SYNC_PROBE_SO, {"VTX_SLOW_FSYNC_MS=100"}));
  EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
  std::string output = app.Output();
  ASSERT_NE(std::string::npos, output.find("answered worst-write-us ")) << output;
  int syncs = 0;
  for (size_t at = output.find("probe fsync "); at != std::string::npos;
       at = output.find("probe fsync ", at + 1)) {
    ++syncs;
  }
  EXPECT_GE(syncs, 1) << output;
  EXPECT_LE(syncs, kAnswers / 4) << output;
  EXPECT_LT(ValueAfter(output, "answered worst-write-us"), 300000) << output;
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
  daemon.Kill();
}

// A guarded session closed while the scheduler's queue is full of guard
// expiries (a controller that does not read holds its thread up): the
// removal is the notification dropped, and the session's timer goes all the
// same.
TEST(EcosockPhone, AClosedSessionsTimerGoesWhenItsRemovalIsDropped) {
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"dropped-removal"}, kAgent));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << app.Output();
  ASSERT_TRUE(app.WaitForText("open ")) << app.Output();
  std::string fd = std::to_string(ValueAfter(app.Output(), "open"));
  ASSERT_EQ("100 " + fd + " 127.0.0.15 7015 0", controller.ReadLine(kWaitMs)) << app.Output();
  ASSERT_TRUE(controller.Send("100 " + fd + " 127.0.0.15 7015 30"));
  // Not read from here on, until the application has closed the session.
  bool told = app.WaitForText("timer stopped\n", 3 * kWaitMs) ||
              app.WaitForText("timer left\n", 100);
  controller.WaitEnd(3 * kWaitMs);
  ASSERT_TRUE(told) << app.Output();
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  std::string output = app.Output();
  for (const char* seen : {"timer armed\n", "queue full\n", "timer stopped\n"}) {
    EXPECT_NE(std::string::npos, output.find(seen)) << output;
  }
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

// A timeout the controller answers out of the int range makes its line
// malformed, and a negative one is no timeout: either way the session gets
// no guard timeout, and the next message is the removal at the end.
class EcosockPhoneAnswer : public ::testing::TestWithParam<const char*> {};

TEST_P(EcosockPhoneAnswer, IsNoTimeoutForTheSession) {
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(app.StartProgram(ECOSOCK_PHONE_APP_BIN, kApp, {"answered-traffic"}, kAgent));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << app.Output();
  ASSERT_TRUE(app.WaitForText("open ")) << app.Output();
  std::string fd = std::to_string(ValueAfter(app.Output(), "open"));
  ASSERT_EQ("100 " + fd + " 127.0.0.14 7014 0", controller.ReadLine(kWaitMs)) << app.Output();
  ASSERT_TRUE(controller.Send("100 " + fd + " 127.0.0.14 7014 " + GetParam()));
  EXPECT_EQ("500 " + fd + " " + std::to_string(app.pid()), controller.ReadLine(3 * kWaitMs))
      << app.Output();
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("server-timeout 0\n")) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

INSTANTIATE_TEST_SUITE_P(Timeouts, EcosockPhoneAnswer,
                         ::testing::Values("2147483648", "-5", "99999999999"));

}  // namespace
}  // namespace ecosock_e2e
