// The mouse worker on "/dev/hidraw1": 4-byte reports to Java and echoed
// back to the device, its start and stop.

#include <gtest/gtest.h>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

// Drives the mouse worker through its native start and stop calls, with reports injected at a
// served device node and the resulting Java callbacks read back as text by NextEvent. The node's
// open counts show the worker's life: the total tells how often a worker opened it, and a current
// count of zero tells that it has let go. Later fixtures take away the node or the Java callback
// to exercise the worker's early exits.
class MouseTest : public VisorJvmTest {};

TEST_F(MouseTest, ReportsReachJavaAndAreEchoed) {
  ASSERT_EQ(1, NativeInitMouse());
  // Bytes reach Java as unsigned values, so 0xFB is expected as 251 and not -5.
  devices_.InjectReport(kMouseNode, {0x01, 0x05, 0xFB, 0x00});
  EXPECT_EQ("onMouseDataReceived 1 5 251 0", NextEvent());
  devices_.InjectReport(kMouseNode, {0xFF, 0x80, 0x7F, 0x01, 0x99});  // cut to 4 bytes
  EXPECT_EQ("onMouseDataReceived 255 128 127 1", NextEvent());
  // Receiving the callback does not prove that the echo has been written, so wait for both output
  // reports before comparing them.
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.OutputReports(kMouseNode).size() == 2; },
                                 kLimitMs));
  EXPECT_EQ((std::vector<Bytes>{{0x01, 0x05, 0xFB, 0x00}, {0xFF, 0x80, 0x7F, 0x01}}),
            devices_.OutputReports(kMouseNode));
  NativeDestroyMouse();
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  EXPECT_TRUE(Logged("SensorModule_nativeDestroyMouse"));
  // Starting the mouse worker alone must leave the sensor node unopened.
  EXPECT_EQ(0, devices_.TotalOpens(kSensorNode));
}

TEST_F(MouseTest, SecondInitStartsNothing) {
  ASSERT_EQ(1, NativeInitMouse());
  // Waiting for the open makes sure the second init meets a worker that is already running.
  ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  EXPECT_EQ(1, NativeInitMouse());
  devices_.InjectReport(kMouseNode, {1, 2, 3, 4});
  EXPECT_EQ("onMouseDataReceived 1 2 3 4", NextEvent());
  EXPECT_EQ(1, devices_.TotalOpens(kMouseNode));
}

TEST_F(MouseTest, ConcurrentInitsStartOneWorker) {
  // All six callers get 1, whether or not their call started the worker, so only the open count
  // below can reveal a duplicate.
  EXPECT_EQ("[1, 1, 1, 1, 1, 1]",
            CallStaticString(kSensorDriver, "initMouseTogether", "(I)Ljava/lang/String;", 6));
  devices_.InjectReport(kMouseNode, {1, 2, 3, 4});
  EXPECT_EQ("onMouseDataReceived 1 2 3 4", NextEvent());
  EXPECT_EQ(1, devices_.TotalOpens(kMouseNode));
  NativeDestroyMouse();
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
}

TEST_F(MouseTest, RestartsAfterDestroy) {
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(1, NativeInitMouse());
    // The run number is the first byte, so an event left over from an earlier run would not match.
    devices_.InjectReport(kMouseNode, {static_cast<uint8_t>(run), 0, 0, 0});
    EXPECT_EQ("onMouseDataReceived " + std::to_string(run) + " 0 0 0", NextEvent());
    NativeDestroyMouse();
    // The total is cumulative across restarts: exactly one more open for each run.
    EXPECT_EQ(run, devices_.TotalOpens(kMouseNode));
    EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  }
}

TEST_F(MouseTest, UnpluggedPointerEndsTheWorker) {
  ASSERT_EQ(1, NativeInitMouse());
  devices_.InjectReport(kMouseNode, {1, 2, 3, 4});
  EXPECT_EQ("onMouseDataReceived 1 2 3 4", NextEvent());
  ASSERT_TRUE(devices_.RemoveDevice(kMouseNode));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  EXPECT_EQ("", NextEvent(200));
  ASSERT_TRUE(devices_.AddHidrawDevice(kMouseNode, vtx_test::HidrawInfo()));
  // There is no NativeDestroyMouse before this init: a worker that ended by itself must not block
  // a new start.
  ASSERT_EQ(1, NativeInitMouse());
  devices_.InjectReport(kMouseNode, {5, 6, 7, 8});
  EXPECT_EQ("onMouseDataReceived 5 6 7 8", NextEvent());
}

class NoMouseNodeTest : public VisorJvmTest {
  bool HasMouseNode() const override { return false; }
};

TEST_F(NoMouseNodeTest, WorkerStartsAndEnds) {
  // Init still returns 1 without a node, because the failed open shows up only in the worker's log
  // line.
  EXPECT_EQ(1, NativeInitMouse());
  EXPECT_TRUE(Eventually([&] { return Logged("OnMouseEvent() - not found device /dev/hidraw1"); }));
  NativeDestroyMouse();
}

class NoMouseCallbackTest : public VisorJvmTest {
  std::string Jar() const override { return VISORLAB_TEST_JAR_NO_MOUSE; }
};

TEST_F(NoMouseCallbackTest, WorkerStopsAndClosesTheNode) {
  ASSERT_EQ(1, NativeInitMouse());
  // Waits on the total, since the worker may open and close the node too quickly for a current
  // count of 1 to be seen. Without this step, the wait for zero below could pass before the node
  // was ever opened.
  ASSERT_TRUE(devices_.WaitUntil([&] { return devices_.TotalOpens(kMouseNode) == 1; }, kLimitMs));
  EXPECT_TRUE(devices_.WaitForOpenCount(kMouseNode, 0, kLimitMs));
  EXPECT_TRUE(Eventually([&] { return Logged("OnMouseEvent() failed to find method"); }));
}

}  // namespace
}  // namespace visorlab_test
