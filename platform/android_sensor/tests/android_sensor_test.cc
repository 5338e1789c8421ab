// The host sensor stand-in: the magnetometer fed from its file, loopers per thread.
#include <android/looper.h>
#include <android/sensor.h>
#include <gtest/gtest.h>

#include <thread>

#include "files.h"

namespace {

constexpr const char* kFeed = "/data/sensors/magnetic_field";

struct Reading {
  float x, y, z;
};

void ExpectReading(ASensorEventQueue* queue, const Reading& want) {
  ASensorEvent event{};
  ASSERT_EQ(ASensorEventQueue_getEvents(queue, &event, 1), 1);
  EXPECT_EQ(event.version, static_cast<int32_t>(sizeof(ASensorEvent)));
  EXPECT_EQ(event.type, ASENSOR_TYPE_MAGNETIC_FIELD);
  EXPECT_EQ(event.sensor, 1);
  EXPECT_GT(event.timestamp, 0);
  EXPECT_EQ(event.magnetic.x, want.x);
  EXPECT_EQ(event.magnetic.y, want.y);
  EXPECT_EQ(event.magnetic.z, want.z);
}

TEST(AndroidSensor, MagnetometerEventsFromItsFeed) {
  ASensorManager* manager = ASensorManager_getInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(ASensorManager_getDefaultSensor(manager, ASENSOR_TYPE_GYROSCOPE), nullptr);
  const ASensor* mag = ASensorManager_getDefaultSensor(manager, ASENSOR_TYPE_MAGNETIC_FIELD);
  ASSERT_NE(mag, nullptr);
  EXPECT_EQ(ASensor_getType(mag), ASENSOR_TYPE_MAGNETIC_FIELD);

  EXPECT_EQ(ALooper_forThread(), nullptr);
  EXPECT_EQ(ALooper_pollAll(0, nullptr, nullptr, nullptr), ALOOPER_POLL_ERROR);
  ALooper* looper = ALooper_prepare(ALOOPER_PREPARE_ALLOW_NON_CALLBACKS);
  ASSERT_NE(looper, nullptr);
  EXPECT_EQ(ALooper_prepare(0), looper);
  ASensorEventQueue* queue = ASensorManager_createEventQueue(manager, looper, 7, nullptr, nullptr);
  ASSERT_NE(queue, nullptr);
  ASSERT_EQ(ASensorEventQueue_enableSensor(queue, mag), 0);
  EXPECT_EQ(ASensorEventQueue_setEventRate(queue, mag, 10000), 0);

  // No feed file yet: nothing to read.
  EXPECT_EQ(ALooper_pollAll(0, nullptr, nullptr, nullptr), ALOOPER_POLL_TIMEOUT);
  ASSERT_TRUE(vtx_test::MakeDirs("/data/sensors"));
  ASSERT_TRUE(vtx_test::WriteFile(kFeed, "1 2 3\n4.5 -6 7e1\nbad line\n8 9\n10 11"));
  EXPECT_EQ(ALooper_pollAll(0, nullptr, nullptr, nullptr), 7);
  ExpectReading(queue, {1, 2, 3});
  ExpectReading(queue, {4.5f, -6, 70});
  // Malformed lines are skipped; an unfinished line waits for its newline.
  ASensorEvent event{};
  EXPECT_EQ(ASensorEventQueue_getEvents(queue, &event, 1), 0);
  EXPECT_EQ(ALooper_pollAll(0, nullptr, nullptr, nullptr), ALOOPER_POLL_TIMEOUT);
  ASSERT_TRUE(vtx_test::WriteFile(kFeed, "1 2 3\n4.5 -6 7e1\nbad line\n8 9\n10 11 12\n"));
  EXPECT_EQ(ASensorEventQueue_hasEvents(queue), 1);
  ExpectReading(queue, {10, 11, 12});
  EXPECT_EQ(ASensorEventQueue_hasEvents(queue), 0);
  EXPECT_EQ(ASensorManager_destroyEventQueue(manager, queue), 0);
}

TEST(AndroidSensor, LoopersBelongToTheirThread) {
  ALooper* mine = ALooper_prepare(0);
  ALooper* other = nullptr;
  bool hadOne = true;
  std::thread thread([&] {
    hadOne = ALooper_forThread() != nullptr;
    other = ALooper_prepare(0);
  });
  thread.join();
  EXPECT_FALSE(hadOne);
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, mine);
  EXPECT_EQ(ALooper_forThread(), mine);
}

int CountCallback(int fd, int events, void* data) {
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(events, ALOOPER_EVENT_INPUT);
  ASensorEventQueue* queue = *static_cast<ASensorEventQueue**>(data);
  ASensorEvent event{};
  while (ASensorEventQueue_getEvents(queue, &event, 1) > 0) {
  }
  return 1;
}

TEST(AndroidSensor, CallbackSourcesRunFromPollOnce) {
  ASensorManager* manager = ASensorManager_getInstance();
  const ASensor* mag = ASensorManager_getDefaultSensor(manager, ASENSOR_TYPE_MAGNETIC_FIELD);
  ALooper* looper = ALooper_prepare(0);
  ASensorEventQueue* queue = nullptr;
  queue = ASensorManager_createEventQueue(manager, looper, 1, CountCallback, &queue);
  ASSERT_EQ(ASensorEventQueue_enableSensor(queue, mag), 0);
  ASSERT_TRUE(vtx_test::MakeDirs("/data/sensors"));
  ASSERT_TRUE(vtx_test::WriteFile(kFeed, "1 1 1\n"));
  EXPECT_EQ(ALooper_pollOnce(0, nullptr, nullptr, nullptr), ALOOPER_POLL_CALLBACK);
  EXPECT_EQ(ASensorEventQueue_hasEvents(queue), 0);
  EXPECT_EQ(ALooper_pollAll(0, nullptr, nullptr, nullptr), ALOOPER_POLL_TIMEOUT);
  ASensorManager_destroyEventQueue(manager, queue);
}

}  // namespace
