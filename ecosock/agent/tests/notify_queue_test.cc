/*
 * Checks the two event queues, one for the scheduler and one for the timer handler, that carry
 * (descriptor, code) pairs between threads. A notify call appends an item and posts the queue's
 * semaphore; a consumer waits on the semaphore, takes the queue's mutex and removes the head with
 * recvData. The item count and the semaphore are separate, so the tests check both. The fixture
 * prepares the queues before each test and clears the agent's state after it.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "agent_test_util.h"
#include "log_capture.h"
#include "notify_queue.h"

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

}  // namespace
