// The connection record: entries found by connId, at most the agent's own
// poll limit of them.
#include <gtest/gtest.h>

#include "session_queue.h"

namespace ecosockd {
namespace {

TEST(ConnectionRecord, HoldsAtMostTheAgentsPollLimit) {
  const int appId = 5;
  for (int connId = 1; connId <= static_cast<int>(kMaxConnectionsPerAgent); ++connId) {
    ASSERT_EQ(kRecordOk, addConnection(appId, connId, "10.0.0.1", 80, 0)) << connId;
  }
  const int over = static_cast<int>(kMaxConnectionsPerAgent) + 1;
  EXPECT_EQ(kRecordFull, addConnection(appId, over, "10.0.0.1", 80, 0));
  EXPECT_EQ(kRecordAbsent, updateConnection(appId, over, "10.0.0.1", 80, 9));
  EXPECT_EQ(kRecordOk, updateConnection(appId, 1, "10.0.0.1", 81, 9));
  // Another agent has a record of its own.
  EXPECT_EQ(kRecordOk, addConnection(appId + 1, over, "10.0.0.1", 80, 0));
  // Room again once one is removed.
  EXPECT_EQ(kRecordOk, ecosock_remove_connId(appId, 7));
  EXPECT_EQ(kRecordAbsent, ecosock_remove_connId(appId, 7));
  EXPECT_EQ(kRecordOk, addConnection(appId, over, "10.0.0.1", 80, 0));
  EXPECT_EQ(kRecordOk, updateConnection(appId, over, "10.0.0.1", 80, 9));
  SessionQueue* queue = getSessionQueue();
  ASSERT_NE(nullptr, queue);
  const ConnectionEntry& first = queue->connections[appId].at(1);
  EXPECT_EQ(81, first.port);
  EXPECT_EQ(9, first.timeout);
  EXPECT_EQ(3, first.hits);
  EXPECT_EQ(kMaxConnectionsPerAgent, queue->connections[appId].size());
}

TEST(OpenAgents, AUidIsLimitedOnlyWhenALimitIsGiven) {
  for (int fd = 100; fd < 102; ++fd) EXPECT_TRUE(markAgentOpen(fd, 10061, 2)) << fd;
  EXPECT_FALSE(markAgentOpen(102, 10061, 2));
  EXPECT_FALSE(isAgentOpen(102));
  EXPECT_TRUE(markAgentOpen(102, 10062, 2));
  for (int fd = 103; fd < 110; ++fd) EXPECT_TRUE(markAgentOpen(fd, 0, 0)) << fd;
  // A number recorded again (its earlier socket was closed elsewhere) is
  // counted once.
  EXPECT_TRUE(markAgentOpen(101, 10061, 2));
  EXPECT_FALSE(markAgentOpen(110, 10061, 2));
  EXPECT_EQ(2, getSessionQueue()->openPerUid[10061]);
}

}  // namespace
}  // namespace ecosockd
