// Agents that read late or never: a late reader still gets every answer in
// order, and one that never reads is given up without holding up the others.
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <string>
#include <thread>

#include "ecosockd_fixture.h"

namespace ecosock_test {
namespace {

using EcosockdSlowReader = EcosockdTest;

double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepUs(long us) {
  struct timespec ts = {us / 1000000, (us % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

std::string Query(int i) {
  return "100 " + std::to_string(i) + " 10.30." + std::to_string(i / 250) + "." +
         std::to_string(i % 250) + " " + std::to_string(1000 + i) + " 0";
}

// More answers than the socket buffer holds as separate small messages wait
// for the agent's first read; a batch closure among them keeps its place.
TEST_F(EcosockdSlowReader, AgentThatReadsLateGetsEveryAnswerInOrder) {
  Agent late, other;
  Join(&late);
  Join(&other);
  const int queries = 400;
  const int closureAfter = 350;
  for (int i = 1; i <= queries; ++i) {
    ASSERT_TRUE(late.Send(Query(i) + "\r\n"));
    // Urgent: flushed at once, so its 400 follows the answer just before.
    if (i == closureAfter) {
      ASSERT_TRUE(late.Send("300 1 77\r\n"));
    }
    SleepUs(500);
  }
  // Once the other agent is answered the daemon has read everything above.
  ASSERT_EQ(kProbeAnswer, other.Probe());
  for (int i = 1; i <= queries; ++i) {
    ASSERT_EQ(Query(i), late.ReadLine()) << "answer " << i;
    if (i == closureAfter) {
      ASSERT_EQ("400 0", late.ReadLine());
    }
  }
  EXPECT_EQ(kProbeAnswer, late.Probe());
}

// Sends the same query over and over without reading, until the daemon
// closes the connection or *stop is set; true when it was closed.
bool FloodUntilClosed(int fd, const std::string& query, const std::atomic<bool>* stop) {
  std::string burst;
  while (burst.size() < 16384) burst += query;
  size_t offset = 0;
  while (!*stop) {
    ssize_t n = send(fd, burst.data() + offset, burst.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      offset = (offset + static_cast<size_t>(n)) % burst.size();
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return true;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    struct pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, 50);
  }
  return false;
}

// Agents that never read flood the daemon one after another, each until the
// daemon gives it up, while another agent asks and waits for each answer.
TEST_F(EcosockdSlowReader, AgentThatNeverReadsIsClosedWithoutHoldingUpOthers) {
  int baseline = daemon_.OpenDescriptors();
  Agent first, other;
  Join(&first);
  Join(&other);
  int firstId = first.AppId(&daemon_);
  ASSERT_GT(firstId, 0);
  const std::string floodQuery = "100 5 10.31.0.1 80 0\r\n";
  std::atomic<bool> done(false);
  std::atomic<int> closures(0);
  std::thread flood([&] {
    if (!FloodUntilClosed(first.fd(), floodQuery, &done)) return;
    ++closures;
    while (!done) {
      Agent next;
      if (!next.Connect()) return;
      if (!FloodUntilClosed(next.fd(), floodQuery, &done)) return;
      ++closures;
    }
  });
  double slowestMs = 0;
  for (int i = 1; i <= 50; ++i) {
    std::string query = "100 " + std::to_string(i) + " 10.32.0.1 443 0";
    double sent = NowMs();
    EXPECT_TRUE(other.Send(query + "\r\n"));
    std::string answer = other.ReadLine();
    EXPECT_EQ(query, answer) << "query " << i;
    if (answer != query) break;
    slowestMs = std::max(slowestMs, NowMs() - sent);
  }
  // The flood runs at least until the first flooder is given up.
  for (double end = NowMs() + kReplyTimeoutMs; closures == 0 && NowMs() < end;) SleepUs(10000);
  done = true;
  flood.join();
  ASSERT_GE(closures, 1);
  const std::string failed = "], sock_fd[5], IP[10.31.0.1], Port[80], timeout[0]";
  EXPECT_TRUE(daemon_.WaitForLog("[__queryTimeout] Write failed, appId[" +
                                 std::to_string(firstId) + failed));
  int logged = 0;
  for (const std::string& text : daemon_.LogTexts()) {
    logged += text.find("[__queryTimeout] Write failed, appId[") == 0 &&
              text.size() > failed.size() &&
              text.compare(text.size() - failed.size(), failed.size(), failed) == 0;
  }
  // The flooder still open at the end may be logged too: the daemon still
  // answers what it had sent, into a closed connection.
  EXPECT_LE(closures, logged);
  EXPECT_GE(closures + 1, logged);
  first.Close();
  other.Close();
  // Every flooder's descriptor, and what waited for it, is given back.
  EXPECT_TRUE(WaitForDescriptors(baseline));
  EXPECT_EQ(kProbeAnswer, other.Connect() ? other.Probe() : "");
  RecordProperty("slowest_answer_ms", std::to_string(slowestMs));
  RecordProperty("flooders_closed", std::to_string(closures));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__arm__)
  // Natively a read's worth of the flood costs well under a millisecond.
  EXPECT_LT(slowestMs, 500.0);
#endif
}

}  // namespace
}  // namespace ecosock_test
