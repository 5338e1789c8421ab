#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "agent_test_util.h"
#include "log_capture.h"
#include "notify_queue.h"
#include "queue_overflow.h"

namespace {

using Item = std::pair<int, int>;

class EcosockQueues : public ::testing::Test {
 protected:
  void SetUp() override { ecosock_test::ReadyQueues(); }
  void TearDown() override { ecosock_test::ClearAgentState(); }

  // Takes one item as a consumer thread would. The wait comes before the lock, because waiting
  // with the mutex held could keep a producer from adding the item. The caller must pass the mutex
  // that belongs to the queue.
  static Item Take(NotifyQueue* queue, pthread_mutex_t* lock) {
    sem_wait(&queue->semaphore);
    pthread_mutex_lock(lock);
    Item item{-5, -5};
    recvData(queue, &item.first, &item.second);
    pthread_mutex_unlock(lock);
    return item;
  }
};

TEST_F(EcosockQueues, ItemsComeOutOnceInTheOrderPosted) {
  EXPECT_EQ(0, notifyInternalScheduler(3, EVT_QUERY_TIMEOUT));
  EXPECT_EQ(0, notifyInternalScheduler(4, EVT_DEREGISTER));
  EXPECT_EQ(0, notifyInternalScheduler(3, EVT_TIMER_EXPIRED));
  EXPECT_EQ(3, getQueueSize(&schQdata));
  EXPECT_EQ(0, getQueueSize(&timerQdata));
  int units = -1;
  sem_getvalue(&schQdata.semaphore, &units);
  EXPECT_EQ(3, units);
  EXPECT_EQ(Item(3, 42), Take(&schQdata, &__schedNotifySection));
  EXPECT_EQ(Item(4, 44), Take(&schQdata, &__schedNotifySection));
  EXPECT_EQ(Item(3, 48), Take(&schQdata, &__schedNotifySection));
  EXPECT_EQ(0, getQueueSize(&schQdata));
  EXPECT_EQ(nullptr, schQdata.head);
  EXPECT_EQ(nullptr, schQdata.tail);
}

TEST_F(EcosockQueues, TimerQueueIsSeparate) {
  EXPECT_EQ(0, notifyTimerHandler(8, EVT_START_TIMER));
  EXPECT_EQ(0, notifyTimerHandler(8, EVT_STOP_TIMER));
  EXPECT_EQ(0, getQueueSize(&schQdata));
  EXPECT_EQ(Item(8, 46), Take(&timerQdata, &__timerNotifySection));
  EXPECT_EQ(Item(8, 47), Take(&timerQdata, &__timerNotifySection));
}

TEST_F(EcosockQueues, EmptyQueueLogsAndResetsTheCount) {
  vtx_test::LogCapture cap;
  // A count that disagrees with the empty list: recvData must go by the list, leave both outputs
  // alone and set the count to 0.
  schQdata.count = 5;
  int fd = 7, code = 9;
  recvData(&schQdata, &fd, &code);
  EXPECT_EQ(7, fd);
  EXPECT_EQ(9, code);
  EXPECT_EQ(0, getQueueSize(&schQdata));
  std::vector<vtx_test::LogLine> expected = {
      {6, "ecosock", " Error recvData: Trying to display elements from empty queue : Set count=0"}};
  EXPECT_EQ(expected, cap.Lines());
}

TEST_F(EcosockQueues, NotifyPostsOnlyTheSemaphore) {
  notify(&timerQdata);
  EXPECT_EQ(0, getQueueSize(&timerQdata));
  EXPECT_EQ(0, sem_trywait(&timerQdata.semaphore));
  EXPECT_EQ(-1, sem_trywait(&timerQdata.semaphore));
}

TEST_F(EcosockQueues, InitialisingEmptiesTheQueue) {
  sendData(&timerQdata, 1, 46);
  sendData(&timerQdata, 2, 46);
  initializeTimerQ();
  EXPECT_EQ(0, getQueueSize(&timerQdata));
  EXPECT_EQ(nullptr, timerQdata.head);
}

// Producers on several threads, one consumer: every item arrives exactly once
// and each producer's items keep their order.
constexpr int kProducers = 4;
constexpr int kPerProducer = 500;

void* Produce(void* arg) {
  int producer = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  for (int i = 0; i < kPerProducer; ++i) notifyInternalScheduler(producer, i);
  return nullptr;
}

TEST_F(EcosockQueues, ConcurrentProducersAreEachHandedOutOnceInOrder) {
  pthread_t threads[kProducers];
  for (intptr_t p = 0; p < kProducers; ++p) {
    ASSERT_EQ(0, pthread_create(&threads[p], nullptr, Produce, reinterpret_cast<void*>(p)));
  }
  std::vector<int> next(kProducers, 0);
  for (int n = 0; n < kProducers * kPerProducer; ++n) {
    Item item = Take(&schQdata, &__schedNotifySection);
    ASSERT_GE(item.first, 0);
    ASSERT_LT(item.first, kProducers);
    // The descriptor carries the producer's number and the code its running index. With next[2] at
    // 5, only (2, 5) is accepted from producer 2, so a lost, repeated or reordered item fails
    // here.
    ASSERT_EQ(next[item.first], item.second);
    ++next[item.first];
  }
  // A producer may still be inside its last notify call after its item was taken, so the final
  // checks wait for the threads to end.
  for (pthread_t t : threads) pthread_join(t, nullptr);
  EXPECT_EQ(0, getQueueSize(&schQdata));
  EXPECT_EQ(-1, sem_trywait(&schQdata.semaphore));
}

// A full queue makes room by dropping the oldest item that only reports to
// the controller; without one, the new item when it is such, else the
// oldest. The semaphore keeps one unit per item.
TEST_F(EcosockQueues, AFullQueueDropsTheOldestReportAndLogsTheCount) {
  struct Case {
    int firstCode;  // of the oldest item; the others are expiries
    int reportAt;   // where a 43 sits among them, -1 for none
    int newCode;
    Item gone;      // (fd, code) no longer queued; fds are positions, the new item's is -1
    bool newKept;
  };
  const int last = kNotifyQueueBound - 1;
  const Case cases[] = {
      {EVT_TIMER_EXPIRED, 7, EVT_TIMER_EXPIRED, {7, EVT_UPDATE_TIMEOUT}, true},
      {EVT_QUERY_TIMEOUT, 7, EVT_TIMER_EXPIRED, {0, EVT_QUERY_TIMEOUT}, true},
      {EVT_TIMER_EXPIRED, -1, EVT_QUERY_TIMEOUT, {-1, EVT_QUERY_TIMEOUT}, false},
      {EVT_TIMER_EXPIRED, -1, EVT_TIMER_EXPIRED, {0, EVT_TIMER_EXPIRED}, true},
      {EVT_TIMER_EXPIRED, last, EVT_QUERY_TIMEOUT, {last, EVT_UPDATE_TIMEOUT}, true},
  };
  for (const Case& c : cases) {
    ecosock_test::ReadyQueues();
    vtx_test::LogCapture cap;
    for (int fd = 0; fd < kNotifyQueueBound; ++fd) {
      int code = fd == 0 ? c.firstCode : fd == c.reportAt ? EVT_UPDATE_TIMEOUT : EVT_TIMER_EXPIRED;
      notifyInternalScheduler(fd, code);
    }
    notifyInternalScheduler(-1, c.newCode);
    EXPECT_EQ(kNotifyQueueBound, getQueueSize(&schQdata));
    int units = -1;
    sem_getvalue(&schQdata.semaphore, &units);
    EXPECT_EQ(kNotifyQueueBound, units);
    std::vector<Item> items = ecosock_test::DrainQueue(&schQdata);
    ASSERT_EQ(static_cast<size_t>(kNotifyQueueBound), items.size());
    EXPECT_EQ(c.newKept, items.back() == Item(-1, c.newCode)) << c.gone.first;
    int goneCount = 0;
    for (const Item& item : items) goneCount += item == c.gone;
    EXPECT_EQ(0, goneCount) << c.gone.first;
    EXPECT_EQ((std::vector<std::string>{
                  "[sendData] queue full at 4096 notifications, dropping the oldest",
                  "[recvData] queue drained, 1 notifications dropped while it was full"}),
              cap.Texts("ecosock"));
  }
}

// A removal dropped from the scheduler's queue still stops its timer.
TEST_F(EcosockQueues, ADroppedRemovalHandsItsTimerStopOn) {
  notifyInternalScheduler(9, EVT_DEREGISTER);
  for (int fd = 1; fd < kNotifyQueueBound; ++fd) notifyInternalScheduler(fd, EVT_TIMER_EXPIRED);
  EXPECT_EQ(0, getQueueSize(&timerQdata));
  notifyInternalScheduler(10, EVT_TIMER_EXPIRED);
  EXPECT_EQ(kNotifyQueueBound, getQueueSize(&schQdata));
  EXPECT_EQ(Item(9, EVT_STOP_TIMER), Take(&timerQdata, &__timerNotifySection));
  EXPECT_EQ(Item(1, EVT_TIMER_EXPIRED), Take(&schQdata, &__schedNotifySection));
}

// A removal that comes to a queue full of what must not be dropped is the
// item dropped; its timer stops all the same.
TEST_F(EcosockQueues, AnIncomingRemovalDroppedFromAFullQueueStopsItsTimer) {
  for (int fd = 1; fd <= kNotifyQueueBound; ++fd) notifyInternalScheduler(fd, EVT_TIMER_EXPIRED);
  notifyInternalScheduler(9, EVT_DEREGISTER);
  EXPECT_EQ(kNotifyQueueBound, getQueueSize(&schQdata));
  ASSERT_EQ(1, getQueueSize(&timerQdata));
  EXPECT_EQ(Item(9, EVT_STOP_TIMER), Take(&timerQdata, &__timerNotifySection));
  EXPECT_EQ(Item(1, EVT_TIMER_EXPIRED), Take(&schQdata, &__schedNotifySection));
}

}  // namespace
