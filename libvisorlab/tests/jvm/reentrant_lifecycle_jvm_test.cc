// Callbacks that call back into the library's lifecycle, as an application's
// do: from the worker's last state callback, from a report's callback and
// from the mouse's, while Java threads start and stop the workers. Every
// call that could deadlock runs bounded: a hang fails within seconds.

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

const Bytes kOffsetReply = {0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01};
constexpr char kOffsetLine[] = "onSensorOffsetValueReceived 300";
constexpr char kStateLine[] = "onSensorStateChanged 1";

class ReentrantLifecycleTest : public VisorJvmTest {
 protected:
  // The worker runs and is attached: its callbacks are bound.
  void StartAttached() {
    StartSensor();
    ASSERT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  }

  // Unplugs the sensor node and waits for the worker's last callback; the
  // node is back (a new device) before that callback's reaction runs.
  void UnplugAndReplug() {
    ASSERT_TRUE(devices_.RemoveDevice(kSensorNode));
    ASSERT_EQ(kStateLine, NextEvent(kHangMs));
    ASSERT_TRUE(devices_.AddHidrawDevice(kSensorNode, vtx_test::HidrawInfo()));
  }
};

// The stop waits for the worker, whose last callback starts a new one.
TEST_F(ReentrantLifecycleTest, DestroyWhileTheLastCallbackInits) {
  StartAttached();
  ReactIn("onSensorStateChanged", "nativeInit");
  ASSERT_TRUE(ReturnsWithin(NativeDestroy));
  EXPECT_EQ(kStateLine, NextEvent(kHangMs));
  ASSERT_EQ("nativeInit 1", NextEvent(kHangMs));
  // What the callback started runs: Java asked for it last.
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.TotalOpens(kSensorNode) == 2; }, kLimitMs));
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
}

TEST_F(ReentrantLifecycleTest, DestroyWhileTheLastCallbackStartsOrStopsTheMouse) {
  const struct {
    const char* action;
    const char* line;
    int mouseOpen;
  } cases[] = {
      {"nativeInitMouse", "nativeInitMouse 1", 1},
      {"nativeDestroyMouse", "nativeDestroyMouse done", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    StartAttached();
    ASSERT_EQ(1, NativeInitMouse());
    ReactIn("onSensorStateChanged", c.action);
    ASSERT_TRUE(ReturnsWithin(NativeDestroy));
    EXPECT_EQ(kStateLine, NextEvent(kHangMs));
    ASSERT_EQ(c.line, NextEvent(kHangMs));
    EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, c.mouseOpen, kLimitMs));
    EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
    ASSERT_TRUE(ReturnsWithin(NativeDestroyMouse));
    EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  }
}

// nativeInit on a Java thread while the worker ends by itself, whose last
// callback starts the mouse: the start waits for that callback, which waits
// for nothing of the sensor's.
TEST_F(ReentrantLifecycleTest, InitWhileTheEndingWorkersCallbackStartsTheMouse) {
  StartAttached();
  ReactIn("onSensorStateChanged", "nativeInitMouse", 1, true);
  UnplugAndReplug();
  int result = -1;
  BoundedCall init([&] { result = NativeInit(); });
  usleep(100000);  // nativeInit meets the worker still in its callback
  ReleaseReactions();
  ASSERT_TRUE(Returned(&init));
  EXPECT_EQ(1, result);
  EXPECT_EQ("nativeInitMouse 1", NextEvent(kHangMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  // The node back is a new device: its opens count from 0.
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.TotalOpens(kSensorNode) == 1; }, kLimitMs));
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
}

// A 1 from nativeInit means a worker runs: the ending one starts again once
// its last callback is over.
TEST_F(ReentrantLifecycleTest, InitFromTheLastCallbackAfterAnUnplugStartsAgain) {
  StartAttached();
  ReactIn("onSensorStateChanged", "nativeInit", 1, true);
  UnplugAndReplug();
  ReleaseReactions();
  ASSERT_EQ("nativeInit 1", NextEvent(kHangMs));
  // The node back is a new device: its opens count from 0.
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.TotalOpens(kSensorNode) == 1; }, kLimitMs));
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  ASSERT_TRUE(ReturnsWithin(NativeDestroy));
  EXPECT_EQ(kStateLine, NextEvent(kHangMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
}

// A destroy from the worker's own thread only stops it; the worker makes
// its last callback, closes the node and frees the object itself.
TEST_F(ReentrantLifecycleTest, DestroyFromATrackerCallback) {
  StartAttached();
  NativeUpdateData(1);
  ReactIn("onSensorDataReceived", "nativeDestroy");
  devices_.InjectReport(kSensorNode, EncodeTracker(TrackerReport()));
  EXPECT_EQ(0u, NextEvent(kHangMs).find("onSensorDataReceived 2 "));
  ASSERT_EQ("nativeDestroy done", NextEvent(kHangMs));
  EXPECT_EQ(kStateLine, NextEvent(kHangMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  NativeSendCmd(18);
  EXPECT_TRUE(Logged("need to initialize sensor thread"));
  StartAttached();  // a new object
}

TEST_F(ReentrantLifecycleTest, DestroyFromTheLastCallbackAfterAnUnplug) {
  StartAttached();
  ReactIn("onSensorStateChanged", "nativeDestroy", 1, true);
  UnplugAndReplug();
  ReleaseReactions();
  ASSERT_EQ("nativeDestroy done", NextEvent(kHangMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  NativeReportCmd(1);
  EXPECT_TRUE(Logged("need to initialize sensor thread"));
  StartAttached();
}

// The mouse worker holds no lock across its callback, which may stop it.
TEST_F(ReentrantLifecycleTest, DestroyMouseFromItsCallback) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(1, NativeInitMouse());
    ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
    ReactIn("onMouseDataReceived", "nativeDestroyMouse");
    devices_.InjectReport(kMouseNode, {1, 5, 0xFB, 0});
    ASSERT_EQ("onMouseDataReceived 1 5 251 0", NextEvent(kHangMs));
    ASSERT_EQ("nativeDestroyMouse done", NextEvent(kHangMs));
    EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  }
  StartAttached();  // the lifecycle calls still work
}

// Each worker's callback stops the other worker, the sensor's first: neither
// may wait for the other, which is still in its own callback.
TEST_F(ReentrantLifecycleTest, EachWorkersCallbackStopsTheOther) {
  StartAttached();
  ASSERT_EQ(1, NativeInitMouse());
  ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  NativeUpdateData(1);
  ReactIn("onSensorDataReceived", "nativeDestroyMouse", 1, true);
  ReactIn("onMouseDataReceived", "nativeDestroy", 1, true);
  devices_.InjectReport(kSensorNode, EncodeTracker(TrackerReport()));
  ASSERT_EQ(0u, NextEvent(kHangMs).find("onSensorDataReceived 2 "));
  devices_.InjectReport(kMouseNode, {1, 2, 3, 4});
  ASSERT_EQ("onMouseDataReceived 1 2 3 4", NextEvent(kHangMs));
  ReleaseReactions("onSensorDataReceived");
  // The sensor's callback has stopped the mouse before the mouse's goes on.
  ASSERT_EQ("nativeDestroyMouse done", NextEvent(kHangMs));
  ReleaseReactions("onMouseDataReceived");
  // The sensor worker sees its stop while the mouse's call returns.
  std::vector<std::string> lines = {NextEvent(kHangMs), NextEvent(kHangMs)};
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ((std::vector<std::string>{"nativeDestroy done", kStateLine}), lines);
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
}

// The mouse callback destroys both workers and Java starts the sensor as
// soon as that returns: the start waits for the ending worker, so its stop
// comes before the start's 1 and the new worker alone serves the node.
TEST_F(ReentrantLifecycleTest, InitRightAfterADestroyFromTheMouseCallback) {
  StartAttached();
  ASSERT_EQ(1, NativeInitMouse());
  ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  ReactIn("onMouseDataReceived", "nativeDestroy");
  devices_.InjectReport(kMouseNode, {1, 2, 3, 4});
  ASSERT_EQ("onMouseDataReceived 1 2 3 4", NextEvent(kHangMs));
  // Java starts as soon as the callback's line says the destroy returned;
  // the sensor's stop may come before or after that line.
  std::vector<std::string> seen;
  while (seen.empty() || seen.back() != "nativeDestroy done") {
    ASSERT_LT(seen.size(), 2u);
    seen.push_back(NextEvent(kHangMs));
  }
  int result = -1;
  BoundedCall init([&] { result = NativeInit(); });
  ASSERT_TRUE(Returned(&init));
  EXPECT_EQ(1, result);
  for (int pending = PendingEvents(); pending > 0; --pending) seen.push_back(NextEvent(kHangMs));
  std::sort(seen.begin(), seen.end());
  // The old worker's stop came before the start's 1, and only once.
  EXPECT_EQ((std::vector<std::string>{"nativeDestroy done", kStateLine}), seen);
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_EQ(2, devices_.TotalOpens(kSensorNode));
  EXPECT_EQ(1, devices_.OpenCount(kSensorNode));
  ASSERT_TRUE(ReturnsWithin(NativeDestroy));
  EXPECT_EQ(kStateLine, NextEvent(kHangMs));
}

// The device refusing a request (EIO) is a failed request; only ENODEV on
// a request means it is gone.
TEST_F(ReentrantLifecycleTest, RefusedRequestIsNotDeviceLoss) {
  StartAttached();
  devices_.QueueFeatureError(kSensorNode, EIO);
  NativeSendCmd(1);
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_TRUE(Logged("GetFeatureReport 0x21 5, strerror = Input/output error"));
  devices_.QueueFeatureError(kSensorNode, ENODEV);
  NativeSendCmd(1);
  EXPECT_EQ(kStateLine, NextEvent(kHangMs));
  EXPECT_TRUE(Logged("OnSensorEvent() device lost [19] No such device"));
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
}

// Four Java threads make every command call while a fifth starts and stops
// both workers: no call may use an object a destroy frees.
TEST_F(ReentrantLifecycleTest, CommandsFromJavaThreadsAcrossRestarts) {
  CountCallbacksOnly(true);
  int cycles = -1;
  BoundedCall stress(
      [&] { cycles = CallStaticInt(kSensorDriver, "commandsAcrossRestarts", "(I)I", 3000); });
  ASSERT_TRUE(Returned(&stress, 3000 + kLimitMs));
  log_.Clear();
  EXPECT_GT(cycles, 0);
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  NativeSendCmd(1);
  EXPECT_TRUE(Logged("need to initialize sensor thread"));
}

}  // namespace
}  // namespace visorlab_test
