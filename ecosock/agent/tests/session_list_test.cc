/*
 * Checks the linked list of tracked sockets: insertion at the head, removal by descriptor, the
 * guard timeout and batch mark lookups, and the poll set built from it. Removal also feeds the
 * scheduler queue, so the fixture prepares the queues and the tests read the list and the queue
 * together. New records go to the head, so expected orders run from the newest session to the
 * oldest. The tests walk the list without a lock, as they run on one thread.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "notify_queue.h"
#include "tcp_session.h"

namespace {

using ecosock_test::AddSession;

class EcosockSessionList : public ::testing::Test {
 protected:
  void SetUp() override { ecosock_test::ReadyQueues(); }
  void TearDown() override { ecosock_test::ClearAgentState(); }

  std::vector<int> Fds() {
    std::vector<int> fds;
    for (TCPSession* s = tcpConnList; s != nullptr; s = s->next) fds.push_back(s->sockfd);
    return fds;
  }

  // The (fd, code) pairs waiting in the scheduler queue, drained.
  std::vector<std::pair<int, int>> DrainScheduler() {
    std::vector<std::pair<int, int>> items;
    // Goes by the list and not the semaphore, so the posted units stay behind for a test to check.
    while (schQdata.head != nullptr) {
      int fd = 0, code = 0;
      recvData(&schQdata, &fd, &code);
      items.push_back({fd, code});
    }
    return items;
  }
};

TEST_F(EcosockSessionList, InsertPutsAZeroFilledRecordAtTheHead) {
  ASSERT_EQ(0, insertTCPSessionList(&tcpConnList, 3));
  ASSERT_EQ(0, insertTCPSessionList(&tcpConnList, 4));
  EXPECT_EQ((std::vector<int>{4, 3}), Fds());
  TCPSession expected;
  memset(&expected, 0, sizeof expected);
  expected.sockfd = 4;
  expected.sendCount = 1;
  expected.recvCount = 1;
  expected.next = tcpConnList->next;
  // Compares raw bytes, padding included, so the record has to be zeroed as a whole and not field
  // by field. Both counts start at 1.
  EXPECT_EQ(0, memcmp(&expected, tcpConnList, sizeof expected));
}

TEST_F(EcosockSessionList, DeletePostsOnlyForNonLoopbackSessions) {
  struct Case {
    const char* ip;
    bool posts;
  } cases[] = {{nullptr, false}, {"127.0.0.1", false}, {"10.0.0.1", true}, {"127.0.0.2", true}};
  for (const Case& c : cases) {
    AddSession(9, c.ip, 80);
    EXPECT_EQ(0, deleteTCPSessionList(&tcpConnList, 9));
    EXPECT_EQ(nullptr, tcpConnList);
    std::vector<std::pair<int, int>> expected;
    if (c.posts) expected.push_back({9, EVT_DEREGISTER});
    EXPECT_EQ(expected, DrainScheduler()) << (c.ip ? c.ip : "no ip");
    // Also uses up the unit left by the drain, so the next case starts with the semaphore at 0.
    EXPECT_EQ(c.posts ? 0 : -1, sem_trywait(&schQdata.semaphore));
  }
}

TEST_F(EcosockSessionList, DeleteUnlinksOnlyTheFirstRecordOfTheDescriptor) {
  AddSession(1, nullptr, 0);
  AddSession(2, nullptr, 0);
  AddSession(1, nullptr, 0);
  AddSession(3, nullptr, 0);
  // The list is 3, 1, 2, 1 from the head. The newer record of descriptor 1 goes and the older one
  // stays.
  EXPECT_EQ(0, deleteTCPSessionList(&tcpConnList, 1));
  EXPECT_EQ((std::vector<int>{3, 2, 1}), Fds());
  EXPECT_EQ(0, deleteTCPSessionList(&tcpConnList, 42));
  EXPECT_EQ((std::vector<int>{3, 2, 1}), Fds());
  EXPECT_EQ(0, deleteTCPSessionList(&tcpConnList, 3));
  EXPECT_EQ((std::vector<int>{2, 1}), Fds());
}

TEST_F(EcosockSessionList, GuardTimeoutAndBatchMark) {
  TCPSession* s = AddSession(5, "10.0.0.5", 443);
  s->guardTimeout = 7;
  AddSession(6, "10.0.0.6", 443);
  EXPECT_EQ(7, fetchGuardTimeout(&tcpConnList, 5));
  EXPECT_EQ(0, fetchGuardTimeout(&tcpConnList, 8));
  EXPECT_EQ(0, updateBatchClose(tcpConnList, 8));
  for (TCPSession* t = tcpConnList; t != nullptr; t = t->next) EXPECT_EQ(0, t->batchMark);
  EXPECT_EQ(7, updateBatchClose(tcpConnList, 5));
  EXPECT_EQ(1, s->batchMark);
  EXPECT_EQ(0, tcpConnList->batchMark);
}

TEST_F(EcosockSessionList, StateMonitorWatchesSessionsWithAPortInListOrder) {
  AddSession(10, "10.0.0.1", 80);
  AddSession(11, nullptr, 0);
  AddSession(12, "10.0.0.2", 443);
  struct pollfd fds[4];
  // The fill pattern shows that revents is really set to 0 and that the entry after the last used
  // one is untouched.
  memset(fds, 0x5a, sizeof fds);
  ASSERT_EQ(2, fetchSocketsForStateMonitor(tcpConnList, fds));
  EXPECT_EQ(12, fds[0].fd);
  EXPECT_EQ(10, fds[1].fd);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(0x2000, fds[i].events);
    EXPECT_EQ(0, fds[i].revents);
  }
  EXPECT_EQ(0x5a5a5a5a, fds[2].fd);
}

TEST_F(EcosockSessionList, StateMonitorPollSetIsCappedAt1024) {
  for (int fd = 1; fd <= 1100; ++fd) AddSession(fd, nullptr, 1000 + fd);
  std::vector<struct pollfd> fds(1025);
  fds[1024].fd = -77;
  fds[1024].events = 0x1234;
  ASSERT_EQ(1024, fetchSocketsForStateMonitor(tcpConnList, fds.data()));
  EXPECT_EQ(1100, fds[0].fd);
  // The set starts at the newest session, 1100, so its last entry is 1100 - 1023 = 77 and sessions
  // 76 to 1 are left out.
  EXPECT_EQ(77, fds[1023].fd);
  EXPECT_EQ(-77, fds[1024].fd);
  EXPECT_EQ(0x1234, fds[1024].events);
}

}  // namespace
