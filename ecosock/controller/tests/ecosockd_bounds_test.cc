// Even a selected application cannot grow the daemon's state or its log
// without bound.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ecosockd_fixture.h"

namespace ecosock_test {
namespace {

using EcosockdBounds = EcosockdTest;

const char kPackageList[] =
    "com.facebook.katana 10061 0 /data/user/0/com.facebook.katana default 3003\n"
    "com.android.email 10062 0 /data/user/0/com.android.email default 3003\n";

std::string Endpoint(int i) {
  return "10.30." + std::to_string(i / 256) + "." + std::to_string(i % 256) + " 80";
}

// 4,096 endpoints are kept; the one used least recently makes room.
TEST_F(EcosockdBounds, TimeoutTableKeepsTheMostRecentlyUsedEndpoints) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  Agent agent;
  ASSERT_TRUE(agent.ConnectAs(10061));
  std::string reports;
  for (int i = 0; i < 4096; ++i) reports += "200 0 " + Endpoint(i) + " 7\r\n";
  ASSERT_TRUE(agent.Send(reports));
  // A query that finds endpoint 0 counts as its use; 1 is now the oldest.
  ASSERT_TRUE(agent.Send("100 0 " + Endpoint(0) + " 0\r\n"));
  ASSERT_EQ("100 0 " + Endpoint(0) + " 7", agent.ReadLine());
  ASSERT_TRUE(agent.Send("200 0 " + Endpoint(4096) + " 9\r\n"));
  struct Case {
    int endpoint;
    int timeout;
  };
  const Case cases[] = {{1, 0}, {0, 7}, {2, 7}, {4095, 7}, {4096, 9}};
  for (const Case& c : cases) {
    ASSERT_TRUE(agent.Send("100 0 " + Endpoint(c.endpoint) + " 0\r\n"));
    EXPECT_EQ("100 0 " + Endpoint(c.endpoint) + " " + std::to_string(c.timeout), agent.ReadLine());
  }
}

// A flood of bad lines from one agent logs a few lines a second, the count
// of those left out in the next one or at the agent's end; another agent's
// failures are logged all the same.
TEST_F(EcosockdBounds, ParseFailuresAreLoggedAFewTimesASecondPerAgent) {
  ASSERT_TRUE(WritePackageList(kPackageList));
  Agent flooder, other;
  ASSERT_TRUE(flooder.ConnectAs(10061));
  ASSERT_TRUE(other.ConnectAs(10062));
  int appId = flooder.AppId(&daemon_);
  ASSERT_GT(appId, 0);
  size_t logged = daemon_.LogTexts().size();
  const int bad = 3000;
  auto started = std::chrono::steady_clock::now();
  for (int sent = 0; sent < bad; sent += 300) {
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "?\r\n";
    ASSERT_TRUE(flooder.Send(lines));
  }
  ASSERT_EQ(kProbeAnswer, flooder.Probe());
  // The seconds the flood may have touched.
  int spanned = static_cast<int>(std::chrono::duration<double>(
                                     std::chrono::steady_clock::now() - started).count()) + 2;
  int otherId = other.AppId(&daemon_);
  ASSERT_GT(otherId, 0);
  flooder.Close();
  const std::string failed = "[parseProtocol] Parsing Message failed, appId[" +
                             std::to_string(appId) + "]";
  const std::string leftOutEnd = " more parsing failures not logged, appId[" +
                                 std::to_string(appId) + "]";
  int lines = 0, accounted = 0;
  bool ended = false;
  for (int waited = 0; waited < kReplyTimeoutMs && !ended; waited += 10) {
    std::vector<std::string> texts = daemon_.LogTexts();
    lines = 0;
    accounted = 0;
    for (size_t i = logged; i < texts.size(); ++i) {
      unsigned count = 0;
      if (texts[i] == failed) {
        lines += 1;
        accounted += 1;
      } else if (sscanf(texts[i].c_str(), (failed + " (%u more not logged)").c_str(), &count) == 1) {
        lines += 1;
        accounted += 1 + static_cast<int>(count);
      } else if (sscanf(texts[i].c_str(), "[parseProtocol] %u", &count) == 1 &&
                 texts[i].find(leftOutEnd) != std::string::npos) {
        lines += 1;
        accounted += static_cast<int>(count);
        ended = true;
      }
    }
    usleep(10 * 1000);
  }
  EXPECT_TRUE(ended);
  // Five a second, and the count at the end.
  EXPECT_LE(lines, 5 * spanned + 1);
  EXPECT_EQ(bad, accounted);
}

}  // namespace
}  // namespace ecosock_test
