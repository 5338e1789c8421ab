#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "controller_answers.h"
#include "timeout_cache.h"

namespace {

using Items = std::vector<std::pair<int, int>>;

TEST(EcosockBatchClose, ClosesMarkedSessionsOnlyAndRecordsThem) {
  ecosock_test::ReadyQueues();
  int pairs[3][2];
  for (auto& p : pairs) ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, p));
  const char* ips[3] = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
  for (int i = 0; i < 3; ++i) ecosock_test::AddSession(pairs[i][0], ips[i], 443);
  insertToLocalTimeoutCache(&timeoutCache, strdup("h"), strdup("10.0.0.1_443"), 30);
  TimeoutCacheEntry* known = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.1_443");
  known->batchCloseCount = 2;
  for (TCPSession* s = tcpConnList; s != nullptr; s = s->next) {
    if (s->sockfd != pairs[1][0]) s->batchMark = 1;
  }
  registerBatchFlag = 1;
  int before = globalCloseCount;
  EXPECT_EQ(0, processBatchRequest(-1, 0));
  EXPECT_EQ(0, registerBatchFlag);
  EXPECT_EQ(before + 2, globalCloseCount);
  ASSERT_NE(nullptr, tcpConnList);
  EXPECT_EQ(pairs[1][0], tcpConnList->sockfd);
  EXPECT_EQ(nullptr, tcpConnList->next);
  // Newest first: the third session is reached before the first.
  EXPECT_EQ((Items{{pairs[2][0], 44}, {pairs[0][0], 44}}), ecosock_test::DrainQueue(&schQdata));
  EXPECT_EQ(3, known->batchCloseCount);
  EXPECT_NE(0, known->lastCloseTime);
  TimeoutCacheEntry* fresh = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.3_443");
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(1, fresh->batchCloseCount);
  EXPECT_EQ(nullptr, fresh->host);
  // The application keeps its descriptors; the peers see the sending side end.
  char c;
  EXPECT_EQ(0, read(pairs[0][1], &c, 1));
  EXPECT_EQ(0, read(pairs[2][1], &c, 1));
  // Only the sending side is shut: the server can still be heard.
  EXPECT_EQ(1, write(pairs[0][1], "y", 1));
  EXPECT_EQ(1, read(pairs[0][0], &c, 1));
  // A 400 with nothing marked only answers the request.
  registerBatchFlag = 1;
  EXPECT_EQ(0, processBatchRequest(-1, 7));
  EXPECT_EQ(0, registerBatchFlag);
  EXPECT_EQ(pairs[1][0], tcpConnList->sockfd);
  EXPECT_EQ(Items{}, ecosock_test::DrainQueue(&schQdata));
  ecosock_test::ClearAgentState();
  for (auto& p : pairs) {
    close(p[0]);
    close(p[1]);
  }
}

}  // namespace
