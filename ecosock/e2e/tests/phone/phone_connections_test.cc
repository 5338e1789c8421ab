// The agent's connections in an application: closes that reach the peer at
// once, a controller that is stopped or does not read, and answers it must
// not take as timeouts.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "wire_controller.h"

#include "phone_fixture.h"

namespace ecosock_e2e {
namespace {

// A close of a tracked socket closes it at once, as without the agent: its
// peer sees the end within 50 ms, for closes spread over the state
// monitor's 5 s poll (which holds every socket it polls open until it ends).
TEST_F(EcosockPhone, ATrackedSocketsCloseReachesItsPeerAtOnce) {
  InstallApp(kApp);
  App app;
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"close-fin", "20", "250", "1000"}));
  EXPECT_EQ(0, app.WaitExit(3 * kWaitMs)) << app.Output();
  ASSERT_NE(std::string::npos, app.Output().find("agent tracking\n")) << app.Output();
  EXPECT_NE(std::string::npos, app.Output().find(" late 0\n")) << app.Output();
  long long worst = ValueAfter(app.Output(), "fin worst-us");
  ASSERT_GE(worst, 0) << app.Output();
  // The emulator runs the agent's threads many times slower.
  EXPECT_LE(worst, Emulated() ? 500000 : 50000) << app.Output();
  EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
}

// With the controller stopped the agent's thread cannot send, while the
// application goes on connecting: the queue keeps to its bound, the drops
// are counted in the log, and once the controller runs again the agent
// drains its queue and is answered.
TEST_F(EcosockPhone, StoppedControllerLeavesTheQueueBoundedAndTheAgentWorksOn) {
  vtx_test::DaemonProcess daemon;
  ASSERT_TRUE(StartController(&daemon)) << daemon.Output();
  ASSERT_TRUE(TeachController("127.0.0.8", 7008, 42));
  ASSERT_EQ(0, kill(daemon.pid(), SIGSTOP));
  InstallApp(kApp);
  App app;
  const char* connections = Emulated() ? "6000" : "20000";
  ASSERT_TRUE(StartPhoneApp(&app, kApp, {"flood", connections}));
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

// A guarded session closed while the scheduler's queue is full of guard
// expiries (a controller that does not read holds its thread up): the
// removal is the notification dropped, and the session's timer goes all the
// same.
TEST_F(EcosockPhone, AClosedSessionsTimerGoesWhenItsRemovalIsDropped) {
  WireController controller;
  App app;
  ASSERT_TRUE(StartBesideStandIn(&controller, &app, {"dropped-removal"})) << app.Output();
  std::string fd = OpenedFd(&app);
  ASSERT_NE("", fd) << app.Output();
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
TEST_F(EcosockPhone, AnAnswerOutOfRangeOrNegativeIsNoTimeoutForTheSession) {
  for (const char* timeout : {"2147483648", "-5", "99999999999"}) {
    SCOPED_TRACE(timeout);
    WireController controller;
    App app;
    ASSERT_TRUE(StartBesideStandIn(&controller, &app, {"answered-traffic"})) << app.Output();
    std::string fd = OpenedFd(&app);
    ASSERT_NE("", fd) << app.Output();
    ASSERT_EQ("100 " + fd + " 127.0.0.14 7014 0", controller.ReadLine(kWaitMs)) << app.Output();
    ASSERT_TRUE(controller.Send("100 " + fd + " 127.0.0.14 7014 " + timeout));
    EXPECT_EQ("500 " + fd + " " + std::to_string(app.pid()), controller.ReadLine(3 * kWaitMs))
        << app.Output();
    EXPECT_EQ(0, app.WaitExit()) << app.Output();
    EXPECT_NE(std::string::npos, app.Output().find("server-timeout 0\n")) << app.Output();
    EXPECT_TRUE(NoSanitizerReport(app.Output())) << app.Output();
  }
}

}  // namespace
}  // namespace ecosock_e2e
