// The road of a connection through real processes: applications with the
// agent preloaded, ecosockd, and servers that close idle connections.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_processes.h"
#include "files.h"

namespace ecosock_e2e {
namespace {

using Steps = std::vector<std::string>;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the cache file holds the entry line below its period line.
bool WaitForCacheEntry(const std::string& app, const std::string& entry) {
  for (int waited = 0; waited < kWaitMs; waited += 50) {
    std::vector<std::string> lines = LinesOf(vtx_test::ReadFileOr(CacheFileOf(app)));
    if (lines.size() == 2 && lines[1] == entry) return true;
    SleepMs(50);
  }
  return false;
}

class EcosockEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartController(&controller_)) << controller_.Output(); }
  void TearDown() override {
    for (const char* report : {"AddressSanitizer", "ThreadSanitizer", "runtime error:"}) {
      EXPECT_EQ(std::string::npos, controller_.Output().find(report)) << controller_.Output();
    }
    controller_.Kill();
  }
  void ExpectCleanRun(App* app) {
    EXPECT_EQ(0, app->WaitExit()) << app->Output();
    for (const char* report : {"AddressSanitizer", "ThreadSanitizer", "runtime error:"}) {
      EXPECT_EQ(std::string::npos, app->Output().find(report)) << app->Output();
    }
  }

  vtx_test::DaemonProcess controller_;
};

// A zygote's child named com.android.email learns the server's idle timeout
// when the server closes, keeps it in its cache file and reports it; a second
// application's query is answered with it.
TEST_F(EcosockEndToEnd, ServerCloseIsLearntKeptReportedAndShared) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.2:8080:3"}));
  InstallApp("com.android.email");
  InstallApp("com.twitter.android");
  int64_t started = NowMicros();
  App email;
  // Requests begin 100 ms after a second's start, so that the whole-second
  // idle time the agent measures is exactly the server's 3 s.
  Steps steps = {"socket", "sleep", "300", "align", "open", "0", "127.0.0.2", "8080", "get",
                 "0", "wait-close", "0", "10", "close", "0", "sleep", "1000"};
  if (Emulated()) {
    // qemu answers /proc/<pid>/cmdline from the arguments it was given, not
    // from the guest's memory, so a zygote's child cannot rename itself there.
    ASSERT_TRUE(email.Start("com.android.email", steps));
  } else {
    Steps zygote = {"socket", "fork", "socket", "rename", "com.android.email"};
    zygote.insert(zygote.end(), steps.begin(), steps.end());
    ASSERT_TRUE(email.Start("zygote", zygote));
  }
  ASSERT_NE(0, email.WaitFor("0", "closed-by-server")) << email.Output();
  EXPECT_TRUE(WaitForCacheEntry("com.android.email", "127.0.0.2|127.0.0.2_8080|3"))
      << email.Output();
  // A new file's three-day period starts when the agent first loads it.
  std::vector<std::string> cache = LinesOf(vtx_test::ReadFileOr(CacheFileOf("com.android.email")));
  ASSERT_FALSE(cache.empty());
  long period = atol(cache[0].c_str());
  EXPECT_LE(started / 1000000 - 1, period) << cache[0];
  EXPECT_GE(NowMicros() / 1000000, period) << cache[0];
  // The 200 reached the controller: it answers anyone with it.
  std::string answer;
  for (int waited = 0; waited < kWaitMs && answer != "100 0 127.0.0.2 8080 3"; waited += 50) {
    answer = AskController("100 0 127.0.0.2 8080 0");
    SleepMs(50);
  }
  EXPECT_EQ("100 0 127.0.0.2 8080 3", answer);
  ExpectCleanRun(&email);

  App twitter;
  ASSERT_TRUE(twitter.Start("com.twitter.android", {"socket", "sleep", "300", "open", "0",
                                                    "127.0.0.2", "8080", "get", "0", "sleep",
                                                    "2000", "close", "0"}));
  // Its query (100) was answered with 3 and kept in its own cache file.
  EXPECT_TRUE(WaitForCacheEntry("com.twitter.android", "127.0.0.2|127.0.0.2_8080|3"))
      << twitter.Output();
  ExpectCleanRun(&twitter);
}

// A guard timer fires on an idle session; its request (300) is not urgent, so
// it waits for another application's traffic, whose report makes the
// controller send 400, and the session is shut down towards its server.
TEST_F(EcosockEndToEnd, IdleSessionIsBatchClosedWithAnotherApplicationsTraffic) {
  Servers servers;
  // A slow server: its answer comes 5.2 s after the request, a guard timeout
  // of 6 s, too long for an urgent request.
  ASSERT_TRUE(servers.Start({"127.0.0.3:8081:120:5200", "127.0.0.4:8082:120"}));
  // Learnt earlier by some agent: the server closes after 30 s.
  ASSERT_TRUE(TeachController("127.0.0.3", 8081, 30));
  InstallApp("com.android.email");
  InstallApp("com.accuweather.android");
  App email;
  // The request waits for the controller's answer, so that the session
  // knows the server's timeout when the gap is measured.
  ASSERT_TRUE(email.Start("com.android.email",
                          {"socket", "sleep", "300", "open", "0", "127.0.0.3", "8081", "sleep",
                           "1500", "get", "0", "wait-close", "0", "60", "close", "0"}));
  const std::string endpoint = "127.0.0.3:8081";
  int64_t answered = servers.WaitFor(endpoint, "out", 2 * kWaitMs);
  ASSERT_NE(0, answered) << servers.Output();
  // The timer fires 6 s after the answer; 3 s later nothing has closed.
  while (NowMicros() < answered + 9000000) SleepMs(50);
  EXPECT_EQ(0, servers.WaitFor(endpoint, "peer-fin", 0)) << servers.Output();

  App weather;
  ASSERT_TRUE(weather.Start("com.accuweather.android", {"socket", "sleep", "300", "open", "0",
                                                        "127.0.0.4", "8082", "get", "0", "sleep",
                                                        "1000", "close", "0"}));
  int64_t otherConnects = servers.WaitFor("127.0.0.4:8082", "accept");
  ASSERT_NE(0, otherConnects) << servers.Output();
  // The batch close shuts the session's sending side: the server sees it end.
  int64_t shutDown = servers.WaitFor(endpoint, "peer-fin");
  ASSERT_NE(0, shutDown) << servers.Output() << email.Output();
  EXPECT_GE(shutDown, otherConnects);
  EXPECT_LT(shutDown, otherConnects + 5000000);
  // The application sees its connection end and carries on.
  EXPECT_NE(0, email.WaitFor("0", "closed-by-server")) << email.Output();
  ExpectCleanRun(&email);
  ExpectCleanRun(&weather);
  // Nothing was learnt from the batch close: only the reported timeout.
  EXPECT_EQ("100 0 127.0.0.3 8081 30", AskController("100 0 127.0.0.3 8081 0"));
}

// Off-Hooking: with the controller killed mid-run the application goes on
// unchanged, and the agent's threads do not spin.
TEST_F(EcosockEndToEnd, ControllerKilledMidRunLeavesTheApplicationUnchangedAndIdle) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.5:8083:120"}));
  InstallApp("com.android.email");
  App email;
  ASSERT_TRUE(email.Start("com.android.email",
                          {"socket", "sleep", "300", "open", "0", "127.0.0.5", "8083", "get", "0",
                           "sleep", "1500", "open", "1", "127.0.0.5", "8083", "get", "1", "get",
                           "0", "close", "0", "sleep", "5000", "get", "1", "close", "1"}));
  ASSERT_NE(0, email.WaitFor("0", "response"));
  controller_.Kill();
  ASSERT_NE(0, email.WaitFor("1", "response")) << email.Output();
  ASSERT_NE(0, email.WaitFor("0", "closed")) << email.Output();
  double before = CpuSeconds(email.pid());
  SleepMs(3000);
  double after = CpuSeconds(email.pid());
  ASSERT_GE(before, 0);
  // A spinning thread would use the whole 3 s.
  EXPECT_LT(after - before, 0.5) << email.Output();
  RecordProperty("cpu_ms_in_3s_after_kill", static_cast<int>((after - before) * 1000));
  ExpectCleanRun(&email);
  int responses = 0;
  for (const Event& e : EventsOf(email.Output())) responses += e.what == "response 64";
  EXPECT_EQ(4, responses) << email.Output();
}

// Without a controller the agent still tracks and learns locally.
TEST(EcosockWithoutController, ApplicationWorksAndLearnsLocally) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.6:8084:2"}));
  InstallApp("wongi.weather");
  App app;
  ASSERT_TRUE(app.Start("wongi.weather", {"socket", "sleep", "300", "align", "open", "0",
                                          "127.0.0.6", "8084", "get", "0", "wait-close", "0", "10",
                                          "close", "0"}));
  EXPECT_EQ(0, app.WaitExit()) << app.Output();
  EXPECT_NE(0, app.WaitFor("0", "closed-by-server", 0)) << app.Output();
  EXPECT_TRUE(WaitForCacheEntry("wongi.weather", "127.0.0.6|127.0.0.6_8084|2")) << app.Output();
}

// Only the nine selected applications are tracked: the same program under
// another name starts no agent thread, reaches no controller and learns
// nothing, with the agent preloaded all the same.
TEST_F(EcosockEndToEnd, ProcessThatIsNotSelectedIsNeverTracked) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.7:8085:2"}));
  struct Case {
    const char* name;
    bool tracked;
  };
  const Case cases[] = {{"com.android", false}, {"com.example.app", false},
                        {"com.android.email:remote", true}};
  int untrackedThreads = -1;
  for (const Case& c : cases) {
    std::string dir = std::string(c.name).substr(0, std::string(c.name).find(':'));
    InstallApp(dir);
    App app;
    ASSERT_TRUE(app.Start(c.name, {"socket", "sleep", "300", "align", "open", "0", "127.0.0.7",
                                   "8085", "get", "0", "wait-close", "0", "10", "close", "0",
                                   "sleep", "300"}));
    ASSERT_NE(0, app.WaitFor("0", "response")) << app.Output();
    int threads = ThreadCount(app.pid());
    EXPECT_EQ(0, app.WaitExit()) << app.Output();
    EXPECT_EQ(c.tracked, vtx_test::PathExists(CacheFileOf(dir))) << c.name;
    EXPECT_FALSE(vtx_test::PathExists("/data/data/localCache.txt")) << c.name;
    if (!c.tracked) {
      untrackedThreads = threads;
      continue;
    }
    // The controller interface, scheduler, timer handler and state monitor
    // (a thread sanitizer adds one of its own to a threaded process).
    EXPECT_GE(threads, untrackedThreads + 4) << c.name;
    EXPECT_LE(threads, untrackedThreads + 5) << c.name;
    EXPECT_TRUE(WaitForCacheEntry(dir, "127.0.0.7|127.0.0.7_8085|2")) << app.Output();
  }
}

// Applications run as their own uids: the agent of one the package list
// names is served as before; one whose uid the list does not give the
// application is refused by the controller, learns nothing from it, and its
// application works all the same.
TEST_F(EcosockEndToEnd, AgentsAreServedAsTheirApplicationsUids) {
  Servers servers;
  ASSERT_TRUE(servers.Start({"127.0.0.8:8086:120"}));
  ASSERT_TRUE(TeachController("127.0.0.8", 8086, 25));
  InstallAppAs("com.twitter.android", 10071);
  // Installed, but not (yet) in the list.
  InstallAppAs("com.android.email", 10073, false);
  const Steps steps = {"socket", "sleep", "300", "open", "0", "127.0.0.8", "8086", "get", "0",
                       "sleep", "2000", "close", "0"};
  App twitter, impostor;
  ASSERT_TRUE(twitter.StartAs(10071, "com.twitter.android", steps));
  ASSERT_TRUE(impostor.StartAs(10073, "com.android.email", steps));
  EXPECT_TRUE(WaitForCacheEntry("com.twitter.android", "127.0.0.8|127.0.0.8_8086|25"))
      << twitter.Output();
  ExpectCleanRun(&twitter);
  ExpectCleanRun(&impostor);
  EXPECT_NE(0, impostor.WaitFor("0", "response", 0)) << impostor.Output();
  EXPECT_GE(1u, LinesOf(vtx_test::ReadFileOr(CacheFileOf("com.android.email"))).size());
}

}  // namespace
}  // namespace ecosock_e2e
