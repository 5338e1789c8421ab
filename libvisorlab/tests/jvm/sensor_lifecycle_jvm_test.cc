// Starting, stopping and restarting the workers from Java, classes lacking
// callbacks, a phone without the device, and a device unplugged mid-stream.

#include <gtest/gtest.h>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

const Bytes kOffsetReply = {0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01};
constexpr char kOffsetLine[] = "onSensorOffsetValueReceived 300";

class SensorLifecycleTest : public VisorJvmTest {};

TEST_F(SensorLifecycleTest, SecondInitWhileRunningStartsNothing) {
  StartSensor();
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));  // the worker is attached
  EXPECT_EQ(1, NativeInit());
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_EQ(1, devices_.TotalOpens(kSensorNode));
  NativeDestroy();
  EXPECT_EQ("onSensorStateChanged 1", NextEvent());
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_TRUE(Logged("SensorModule_nativeDestroy"));
}

TEST_F(SensorLifecycleTest, RestartsAfterDestroy) {
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    StartSensor();
    EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
    NativeDestroy();
    EXPECT_EQ("onSensorStateChanged 1", NextEvent());
    EXPECT_EQ(run, devices_.TotalOpens(kSensorNode));
    EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  }
  NativeDestroy();  // nothing left to stop
  EXPECT_EQ("", NextEvent(200));
}

TEST_F(SensorLifecycleTest, DestroyStopsTheMouseFirst) {
  StartSensor();
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));  // the worker is attached
  ASSERT_EQ(1, NativeInitMouse());
  ASSERT_TRUE(devices_.WaitForOpenCount(kMouseNode, 1, kLimitMs));
  NativeDestroy();
  // Closing is asynchronous for the server, but in order.
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.Releases().size() == 2; }, kLimitMs));
  EXPECT_EQ((std::vector<std::string>{kMouseNode, kSensorNode}), devices_.Releases());
  EXPECT_EQ("onSensorStateChanged 1", NextEvent());
}

TEST_F(SensorLifecycleTest, UnpluggedDeviceEndsTheWorkerWithItsState) {
  StartSensor();
  NativeUpdateData(1);
  TrackerReport t;
  t.timestamp = 1;
  ASSERT_TRUE(devices_.StartStream(kSensorNode, {EncodeTracker(t)}, 2000, 0));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(0u, NextEvent().find("onSensorDataReceived 2 1 0 "));
  }
  ASSERT_TRUE(devices_.RemoveDevice(kSensorNode));
  std::string line;
  while ((line = NextEvent()).find("onSensorDataReceived") == 0) {
  }
  EXPECT_EQ("onSensorStateChanged 1", line);
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_EQ("", NextEvent(200));

  // The device comes back: the next nativeInit finds it and starts again.
  ASSERT_TRUE(devices_.AddHidrawDevice(kSensorNode, vtx_test::HidrawInfo()));
  StartSensor();
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
}

TEST_F(SensorLifecycleTest, UnpluggedDuringAFetchEndsTheWorker) {
  StartSensor();
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  ASSERT_TRUE(devices_.RemoveDevice(kSensorNode));
  NativeSendCmd(1);  // its fetch fails with ENODEV
  EXPECT_EQ("onSensorStateChanged 1", NextEvent());
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
}

TEST_F(SensorLifecycleTest, ConcurrentInitsStartOneWorker) {
  EXPECT_EQ("[1, 1, 1, 1, 1, 1, 1, 1]",
            CallStaticString(kSensorDriver, "initTogether", "(I)Ljava/lang/String;", 8));
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_EQ(1, devices_.TotalOpens(kSensorNode));
  NativeDestroy();
  EXPECT_EQ("onSensorStateChanged 1", NextEvent());
  // A second worker would still hold the node.
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_EQ("", NextEvent(200));
}

TEST_F(SensorLifecycleTest, ReadOnlyNodeStillServesCommands) {
  ASSERT_TRUE(devices_.SetReadOnly(kSensorNode, true));
  StartSensor();
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_TRUE(Logged("OpenDevice() - failed to open /dev/ovr0 [w]"));
  NativeSendCmd(11);
  EXPECT_TRUE(devices_.WaitUntil(
      [&] { return devices_.SetFeatureFrames(kSensorNode).size() == 1; }, kLimitMs));
}

class NoSensorNodeTest : public VisorJvmTest {
  bool HasSensorNode() const override { return false; }
};

TEST_F(NoSensorNodeTest, InitFailsAndLeavesNothing) {
  for (const char* node : {"/dev/hidraw0", "/dev/hidraw2", "/dev/hidraw3"}) {
    ASSERT_TRUE(devices_.AddHidrawDevice(node, vtx_test::HidrawInfo()));
  }
  EXPECT_EQ(0, NativeInit());
  for (const char* node : {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2", "/dev/hidraw3"}) {
    EXPECT_TRUE(Logged(std::string("CheckDevInfo() - check: ") + node)) << node;
  }
  NativeSendCmd(1);
  EXPECT_TRUE(Logged("need to initialize sensor thread"));
  EXPECT_EQ(0, NativeInit());
  EXPECT_EQ(0, devices_.TotalOpens(kMouseNode));
}

class NoProximityCallbackTest : public VisorJvmTest {
  std::string Jar() const override { return VISORLAB_TEST_JAR_NO_PROXIMITY; }
};

TEST_F(NoProximityCallbackTest, WorkerStopsAfterBindingTheOthers) {
  for (int run = 1; run <= 2; ++run) {  // the object stays; init starts again
    SCOPED_TRACE(run);
    StartSensor();
    EXPECT_EQ("onSensorStateChanged 1", NextEvent());
    EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
    EXPECT_TRUE(Logged("OnSensorEvent() failed to find method (jMethodProximity)"));
  }
}

class NoStateCallbackTest : public VisorJvmTest {
  std::string Jar() const override { return VISORLAB_TEST_JAR_NO_STATE; }
};

TEST_F(NoStateCallbackTest, WorkerStopsWithoutAState) {
  StartSensor();
  EXPECT_TRUE(devices_.WaitForOpenCount(kSensorNode, 0, kLimitMs));
  EXPECT_TRUE(Eventually([&] { return Logged("OnSensorEvent() - call State failed"); }));
  EXPECT_TRUE(Logged("OnSensorEvent() failed to find method (state)"));
  EXPECT_EQ("", NextEvent(200));
}

class NoOptionalCallbacksTest : public VisorJvmTest {
  std::string Jar() const override { return VISORLAB_TEST_JAR_NO_OPTIONAL; }
};

TEST_F(NoOptionalCallbacksTest, WorksFullyWithoutPassingNvReads) {
  StartSensor();
  Bytes nv(64, 'A');
  nv[0] = 0x2C;
  devices_.QueueFeatureReply(kSensorNode, nv);
  NativeSendCmd(14);
  EXPECT_EQ(kOffsetLine, Fetch(18, kOffsetReply));
  EXPECT_EQ("onSensorProximityReceived 1 2 772", Fetch(9, {0x29, 0, 0, 0, 1, 2, 3, 4}));
  for (const std::string& text : LogTexts()) {
    EXPECT_EQ(std::string::npos, text.find("failed to find method")) << text;
  }
  NativeDestroy();
  EXPECT_EQ("onSensorStateChanged 1", NextEvent());
}

}  // namespace
}  // namespace visorlab_test
