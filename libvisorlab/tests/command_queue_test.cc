// The command queue: first in, first out across growth and wrap-around.
#include "command_queue.h"

#include <gtest/gtest.h>

namespace {

TEST(VisorlabQueue, FirstInFirstOutAcrossGrowth) {
  CommandQueue queue{};
  int32_t word = 0;
  EXPECT_FALSE(CommandQueuePop(&queue, &word));
  int32_t next = 0;
  int32_t expect = 0;
  // Interleaved pushes and pops move the head, so growth happens wrapped.
  for (int round = 0; round < 50; ++round) {
    for (int k = 0; k < 7; ++k) ASSERT_EQ(CommandQueuePush(&queue, next++), 0);
    for (int k = 0; k < 5; ++k) {
      ASSERT_TRUE(CommandQueuePop(&queue, &word));
      ASSERT_EQ(word, expect++);
    }
  }
  while (CommandQueuePop(&queue, &word)) ASSERT_EQ(word, expect++);
  EXPECT_EQ(expect, next);
  EXPECT_EQ(queue.count, 0u);
  CommandQueueFree(&queue);
  EXPECT_EQ(queue.words, nullptr);
}

TEST(VisorlabQueue, PushAllAndClear) {
  CommandQueue queue{};
  const int32_t words[] = {13, 5, 7};
  ASSERT_EQ(CommandQueuePushAll(&queue, words, 3), 0);
  ASSERT_EQ(CommandQueuePush(&queue, -1), 0);
  int32_t word = 0;
  for (int32_t expected : {13, 5, 7, -1}) {
    ASSERT_TRUE(CommandQueuePop(&queue, &word));
    EXPECT_EQ(word, expected);
  }
  ASSERT_EQ(CommandQueuePushAll(&queue, words, 3), 0);
  CommandQueueClear(&queue);
  EXPECT_FALSE(CommandQueuePop(&queue, &word));
  CommandQueueFree(&queue);
}

}  // namespace
