// The start and stop protocol under ThreadSanitizer: Java threads queue
// commands while the worker reads a stream, and Java starts and stops both
// workers over and over.

#include <gtest/gtest.h>

#include <algorithm>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

class StartStopTest : public VisorJvmTest {};

TEST_F(StartStopTest, JavaThreadsQueueWhileTheWorkerRuns) {
  StartSensor();
  NativeUpdateData(1);
  CountCallbacksOnly(true);
  ASSERT_TRUE(devices_.StartStream(kSensorNode, {EncodeTracker(TrackerReport())}, 1000, 0));
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  CallStaticVoid(kSensorDriver, "queueTogether", "(II)V", kThreads, kEach);
  ASSERT_TRUE(devices_.WaitUntil(
      [&] { return devices_.SetFeatureFrames(kSensorNode).size() == kThreads * kEach; }, 60000));
  devices_.StopStream(kSensorNode);

  // Each NV write's three words stayed together in the queue.
  std::vector<Bytes> want;
  for (int i = 0; i < kThreads; ++i) {
    for (int k = 0; k < kEach; ++k) {
      if (k % 4 == 3) {
        want.push_back({0x2C, 0x02, 0x01, 0x00, static_cast<uint8_t>(i), static_cast<uint8_t>(k)});
      } else {
        want.push_back({0x2A, 0x02, 0x00, 0x00, 0x00});
      }
    }
  }
  std::vector<Bytes> got = devices_.SetFeatureFrames(kSensorNode);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(want, got);
  EXPECT_GT(CallbackCount(), 0);
}

TEST_F(StartStopTest, RepeatedStartAndStopFromJava) {
  ASSERT_TRUE(devices_.StartStream(kMouseNode, {{1, 2, 3, 4}}, 1000, 0));
  CountCallbacksOnly(true);
  constexpr int kCycles = 10;
  EXPECT_EQ(2 * kCycles, CallStaticInt(kSensorDriver, "restartCycles", "(I)I", kCycles));
  EXPECT_EQ(kCycles, devices_.TotalOpens(kSensorNode));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
}

TEST_F(StartStopTest, ConcurrentInitsOfBothWorkers) {
  EXPECT_EQ("[1, 1, 1, 1]",
            CallStaticString(kSensorDriver, "initTogether", "(I)Ljava/lang/String;", 4));
  EXPECT_EQ("[1, 1, 1, 1]",
            CallStaticString(kSensorDriver, "initMouseTogether", "(I)Ljava/lang/String;", 4));
  ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  NativeDestroy();
  EXPECT_EQ(1, devices_.TotalOpens(kSensorNode));
  EXPECT_EQ(1, devices_.TotalOpens(kMouseNode));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
}

}  // namespace
}  // namespace visorlab_test
