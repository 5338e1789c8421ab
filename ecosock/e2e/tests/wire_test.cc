// One application's messages on the wire, byte for byte, with the test in
// the controller's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The connection id an application reported for its connection id.
std::string ConnIdOf(const App& app, const std::string& id) {
  for (const Event& e : EventsOf(app.Output())) {
    if (e.who == id && e.what.compare(0, 5, "open ") == 0) return e.what.substr(5);
  }
  return "";
}

// Two idle sessions: the first expiry sends the one request, the second only
// marks its session; one 400 closes both, each with its 500.
TEST(EcosockOnTheWire, OneRequestAndOneClosureForTwoIdleSessions) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.3:8081:120:5200", "127.0.0.4:8082:120:5200"}));
  WireController controller;
  ASSERT_TRUE(controller.Listen());
  InstallApp("com.android.email");
  App email;
  ASSERT_TRUE(email.Start("com.android.email",
                          {"socket", "sleep", "300", "open", "0", "127.0.0.3", "8081", "open", "1",
                           "127.0.0.4", "8082", "sleep", "1500", "get", "0", "get", "1",
                           "wait-close", "0", "60", "wait-close", "1", "60", "close", "0", "close",
                           "1"}));
  ASSERT_TRUE(controller.Accept(kWaitMs)) << email.Output();
  ASSERT_NE(0, email.WaitFor("1", "open "));
  const std::string first = ConnIdOf(email, "0"), second = ConnIdOf(email, "1");
  const std::string pid = std::to_string(email.pid());
  EXPECT_EQ("100 " + first + " 127.0.0.3 8081 0", controller.ReadLine(kWaitMs));
  EXPECT_EQ("100 " + second + " 127.0.0.4 8082 0", controller.ReadLine(kWaitMs));
  ASSERT_TRUE(controller.Send("100 " + first + " 127.0.0.3 8081 30"));
  ASSERT_TRUE(controller.Send("100 " + second + " 127.0.0.4 8082 30"));
  std::string registration = controller.ReadLine(3 * kWaitMs);
  int64_t sent = email.WaitFor("0", "sent", 0), answered = email.WaitFor("0", "response", 0);
  int guard = static_cast<int>((answered - sent + 999999) / 1000000);
  EXPECT_EQ("300 " + std::to_string(guard) + " " + pid, registration) << email.Output();
  // The second session's timer fires 6 s after its answer.
  int64_t secondAnswer = 0;
  for (const Event& e : EventsOf(email.Output())) {
    if (e.who == "1" && e.what.compare(0, 8, "response") == 0) secondAnswer = e.at;
  }
  ASSERT_NE(0, secondAnswer) << email.Output();
  while (NowMicros() < secondAnswer + 8000000) SleepMs(50);
  // A request is outstanding and 6 s is not short: no second one.
  EXPECT_EQ("", controller.ReadLine(200));
  ASSERT_TRUE(controller.Send("400 0"));
  std::vector<std::string> closes = {controller.ReadLine(kWaitMs), controller.ReadLine(kWaitMs)};
  std::sort(closes.begin(), closes.end());
  std::vector<std::string> expected = {"500 " + first + " " + pid, "500 " + second + " " + pid};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, closes) << email.Output();
  EXPECT_NE(0, servers.WaitFor("127.0.0.3:8081", "peer-fin")) << servers.Output();
  EXPECT_NE(0, servers.WaitFor("127.0.0.4:8082", "peer-fin")) << servers.Output();
  EXPECT_EQ(0, email.WaitExit()) << email.Output();
  EXPECT_EQ("", controller.ReadLine(500));
}

}  // namespace
}  // namespace ecosock_e2e
