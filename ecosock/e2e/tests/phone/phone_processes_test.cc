// The agent in an application that forks while its threads open sockets,
// runs programs, vforks, or forks from a library constructor or while the
// agent starts: the application never hangs, and the agent's state stays
// the application's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "wire_controller.h"

#include "phone_fixture.h"

namespace ecosock_e2e {
namespace {

// A fork while another thread checks the process's name must not leave the
// child waiting for that check: every child's socket call returns.
TEST_F(EcosockPhone, ChildrenForkedWhileThreadsOpenSocketsAllFinish) {
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, "ecosock-phone-app", {"fork-storm", "1000"}));
  EXPECT_EQ(0, app.WaitExit(6 * kWaitMs)) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("children 1000 hung 0 failed 0\n"))
      << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A program the application runs does not inherit the agent's controller
// connection: the controller sees its end when the application ends.
TEST_F(EcosockPhone, ProgramsTheApplicationRunsDoNotHoldTheControllerConnection) {
  WireController controller;
  App app;
  ASSERT_TRUE(StartBesideStandIn(&controller, &app, {"exec-child"})) << app.Output();
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  long long program = ValueAfter(app.Output(), "program");
  ASSERT_GT(program, 0) << app.Output();
  EXPECT_TRUE(controller.WaitEnd(5000)) << "the program holds the agent's connection";
  kill(static_cast<pid_t>(program), SIGKILL);
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A vfork child shares the application's memory but closes only its own
// descriptor: the session stays, and the one removal the controller hears
// of is the application's own close, whether the child ends or runs a
// program.
TEST_F(EcosockPhone, AVforkChildsCloseLeavesTheApplicationsSession) {
  for (const char* step : {"vfork-exit", "vfork-exec"}) {
    SCOPED_TRACE(step);
    WireController controller;
    App app;
    ASSERT_TRUE(StartBesideStandIn(&controller, &app, {step})) << app.Output();
    std::string fd = OpenedFd(&app);
    ASSERT_NE("", fd) << app.Output();
    EXPECT_EQ("100 " + fd + " 127.0.0.5 7005 0", controller.ReadLine(kWaitMs)) << app.Output();
    std::string removal = controller.ReadLine(kWaitMs);
    EXPECT_EQ("500 " + fd + " " + std::to_string(app.pid()), removal) << app.Output();
    // The application looked its session up after the child ended; its lines
    // may reach the test's pipe a little after the removal reached the
    // controller.
    EXPECT_TRUE(app.WaitForText("closing\n")) << app.Output();
    std::string seen = app.Output();
    EXPECT_NE(std::string::npos, seen.find("session kept\n")) << seen;
    EXPECT_EQ(0, app.WaitExit()) << app.Output();
    EXPECT_EQ("", controller.ReadLine(300));
    EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
  }
}

// A library constructor forks (holding the loader's lock) while another
// thread makes the process's first socket call: neither waits for the other.
TEST_F(EcosockPhone, AForkFromALibraryConstructorDuringTheFirstSocketCallReturns) {
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, "ecosock-phone-app",
                               {"fork-in-constructor", ECOSOCK_FORK_CONSTRUCTOR_SO}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("constructor forked\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("loaded\n")) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// A fork while the agent starts its threads (here right after the last one
// is created, tracking already on) gives a child that does not track: it has
// none of the threads, and the lock the starting thread holds stays held.
TEST_F(EcosockPhone, AForkDuringTheAgentsThreadStartGivesAChildThatDoesNotTrack) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"track"},
                               ECOSOCK_THREAD_START_FORK_SO,
                               {"VTX_FORK_AT_THREAD=4"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("thread-start child tracking 0\n"))
      << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// The first socket call of an application comes from a vfork child: the
// agent starts in the application afterwards, with the application's pid.
TEST_F(EcosockPhone, AVforkChildsFirstSocketCallLeavesTheAgentToTheApplication) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"vfork-first-socket"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(std::string::npos,
            app.Output().find("agent tracking pid " + std::to_string(app.pid()) + "\n"))
      << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find("session tracked\n")) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

}  // namespace
}  // namespace ecosock_e2e
