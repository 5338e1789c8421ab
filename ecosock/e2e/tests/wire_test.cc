// One application's messages on the wire, byte for byte, with the test in
// the controller's place.
#include <gtest/gtest.h>

#include <string>

#include "e2e_processes.h"
#include "wire_controller.h"

namespace ecosock_e2e {
namespace {

TEST(EcosockOnTheWire, QueryRegistrationAndDeregistrationOfAnIdleSession) {
  Servers servers;
  // The answer comes 5.2 s after the request: a guard timeout of 6 s.
  ASSERT_TRUE(servers.Start({"127.0.0.3:8081:120:5200"}));
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp("com.android.email");
  App email;
  ASSERT_TRUE(email.Start("com.android.email",
                          {"socket", "sleep", "300", "open", "0", "127.0.0.3", "8081", "sleep",
                           "1500", "get", "0", "wait-close", "0", "60", "close", "0"}));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << email.Output();
  int64_t opened = email.WaitFor("0", "open ");
  ASSERT_NE(0, opened) << email.Output();
  std::string connId;
  for (const Event& e : EventsOf(email.Output())) {
    if (e.who == "0" && e.what.compare(0, 5, "open ") == 0) connId = e.what.substr(5);
  }
  const std::string pid = std::to_string(email.pid());
  EXPECT_EQ("100 " + connId + " 127.0.0.3 8081 0", controller.ReadLine(kWaitMs));
  ASSERT_TRUE(controller.Send("100 " + connId + " 127.0.0.3 8081 30"));
  // Idle for its guard timeout after the answer: the request to close. The
  // timeout is the one gap, request to answer, rounded up: 6 s here, more
  // only when the machine is so loaded that the answer is read late.
  std::string registration = controller.ReadLine(3 * kWaitMs);
  int64_t sent = email.WaitFor("0", "sent", 0), answered = email.WaitFor("0", "response", 0);
  ASSERT_NE(0, sent);
  int guard = static_cast<int>((answered - sent + 999999) / 1000000);
  EXPECT_LE(6, guard);
  EXPECT_EQ("300 " + std::to_string(guard) + " " + pid, registration) << email.Output();
  EXPECT_EQ(0, servers.WaitFor("127.0.0.3:8081", "peer-fin", 0));
  ASSERT_TRUE(controller.Send("400 0"));
  EXPECT_EQ("500 " + connId + " " + pid, controller.ReadLine(kWaitMs)) << email.Output();
  EXPECT_NE(0, servers.WaitFor("127.0.0.3:8081", "peer-fin")) << servers.Output();
  EXPECT_NE(0, email.WaitFor("0", "closed-by-server")) << email.Output();
  EXPECT_EQ(0, email.WaitExit()) << email.Output();
  // Nothing more: no second request, no report of a timeout.
  EXPECT_EQ("", controller.ReadLine(500));
}

}  // namespace
}  // namespace ecosock_e2e
