// Workers that end while others still hold their object: probes the device
// does not answer, a device that stops answering, destroys from the other
// worker's callback, and the start that follows.
#include <android/log.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "worker_fixture.h"

namespace visorlab_test {
namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;

const std::vector<uint8_t> kOffsetReply = {0x2E, 0, 1, 0, 0x2C, 0x01};

class VisorlabEnding : public WorkerTest {
 protected:
  // Runs call on a Java thread of its own; whether it returned within ms.
  // When it is late, unblock() runs and the thread is still joined, so the
  // test goes on and fails instead of hanging.
  bool ReturnsWithin(int ms, const std::function<void(JNIEnv*)>& call,
                     const std::function<void()>& unblock) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread java([&] {
      call(jvm->JavaThreadEnv());
      std::lock_guard<std::mutex> hold(mutex);
      done = true;
      changed.notify_all();
    });
    bool inTime = false;
    {
      std::unique_lock<std::mutex> hold(mutex);
      inTime = changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return done; });
    }
    if (!inTime) unblock();
    java.join();
    return inTime;
  }
  // nativeReportCmd(cmd) on a Java thread of its own, waiting in its request
  // (the node holds requests); the caller releases and joins it.
  std::thread HeldProbe(int cmd) {
    std::thread probe([this, cmd] {
      Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(jvm->JavaThreadEnv(),
                                                                         nullptr, cmd);
    });
    EXPECT_TRUE(WaitForHeld(1));
    return probe;
  }
  // Every worker has let go: the node closed, no class reference left, no
  // misuse of the VM.
  void ExpectAllLetGo() {
    EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
    EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
    EXPECT_TRUE(jvm->Errors().empty());
  }
  bool WaitForHeld(int count) {
    return devices.WaitUntil([&] { return devices.HeldRequests(kOvr) == count; }, kWaitMs);
  }
  bool WaitForOffsetValue(size_t count) {
    return jvm->WaitForCalls("onSensorOffsetValueReceived", count, kWaitMs);
  }
  static bool LoggedAt(const LogCapture& log, int priority, const std::string& text) {
    for (const LogLine& line : log.Lines()) {
      if (line.tag == "VISORLAB_log" && line.text == text && line.priority == priority) {
        return true;
      }
    }
    return false;
  }
  static bool LoggedStart(const LogCapture& log, const std::string& start) {
    for (const std::string& text : log.Texts("VISORLAB_log")) {
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

void NativeDestroy(JNIEnv* threadEnv) {
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroy(threadEnv, nullptr);
}

// The probe waits in its request with a reference to the object; the worker
// closes the node and ends all the same, and the probe, returning last,
// frees the object after the worker's last touch of it.
TEST_F(VisorlabEnding, AProbeTheDeviceDoesNotAnswerLeavesTheWorkerFreeToEnd) {
  Boot();
  StartSensor();
  LogCapture log;
  ASSERT_TRUE(devices.HoldRequests(kOvr, true));
  std::thread probe = HeldProbe(5);
  EXPECT_TRUE(ReturnsWithin(3000, NativeDestroy, [&] { devices.HoldRequests(kOvr, false); }));
  EXPECT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  devices.HoldRequests(kOvr, false);
  probe.join();
  EXPECT_TRUE(HasLog(log, "ReportCmd() - write succeeded [5] buffer[0] = 0x5 ioctl"));
  ExpectAllLetGo();
}

// The worker's own callback destroys it while a probe waits in a request:
// the worker ends and lets go first, and the probe, returning last, frees
// the object only after the worker's last touch of it (ThreadSanitizer
// sees a mutex still in use otherwise).
TEST_F(VisorlabEnding, TheLastHolderFreesTheObjectAfterItsWorkerHasLetGo) {
  Boot();
  size_t threads = ThreadCount();
  StartSensor();
  ASSERT_TRUE(devices.HoldRequests(kOvr, true));
  std::thread probe = HeldProbe(5);
  std::atomic<bool> destroyed{false};
  jvm->CallIn("onSensorOffsetValueReceived", [&](JNIEnv* workerEnv) {
    NativeDestroy(workerEnv);
    destroyed = true;
  });
  EXPECT_TRUE(devices.InjectReport(kOvr, kOffsetReply));
  EXPECT_TRUE(Eventually([&] { return destroyed.load(); }));
  EXPECT_TRUE(WaitForThreadCount(threads + 1));  // the worker is gone, the probe waits
  devices.HoldRequests(kOvr, false);
  probe.join();
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  ExpectAllLetGo();
}

// A probe's request on the last run's descriptor fails (ENODEV) only after
// the same object has started again on the device plugged back in: the new
// run goes on.
TEST_F(VisorlabEnding, ALateFailureOfTheLastRunsDescriptorLeavesTheNextRunAlone) {
  Boot();
  StartSensor();
  LogCapture log;
  ASSERT_TRUE(devices.HoldRequests(kOvr, true));
  std::thread probe = HeldProbe(0x40);
  EXPECT_TRUE(devices.RemoveDevice(kOvr));
  EXPECT_TRUE(jvm->WaitForCalls("onSensorStateChanged", 1, kWaitMs));
  EXPECT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  EXPECT_TRUE(devices.AddHidrawDevice(kOvr, vtx_test::HidrawInfo{}));
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  // The new run serves a fetch: it has opened the new device.
  EXPECT_TRUE(devices.QueueFeatureReply(kOvr, kOffsetReply));
  Send(18);
  EXPECT_TRUE(WaitForOffsetValue(1));
  devices.HoldRequests(kOvr, false);
  probe.join();
  EXPECT_TRUE(HasLog(
      log, "ReportCmd() - write failed [64] buffer[0] = 0x40  ioctl 19!  No such device "));
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, kOffsetReply));
  Send(18);
  EXPECT_TRUE(WaitForOffsetValue(2));
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  EXPECT_FALSE(LoggedStart(log, "OnSensorEvent() device lost [19]"));
}

// A worker that never attached ends last, on a thread the VM does not know:
// the class reference still goes.
TEST_F(VisorlabEnding, DestroyRightAfterInitFromTheMouseCallbackLeaksNoReference) {
  Boot({kOvr, kMouse});
  size_t threads = ThreadCount();
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(env, nullptr), 1);
    ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
    std::atomic<bool> acted{false};
    jvm->CallIn("onMouseDataReceived", [&](JNIEnv* workerEnv) {
      Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(workerEnv, nullptr);
      NativeDestroy(workerEnv);
      acted = true;
    });
    ASSERT_TRUE(devices.InjectReport(kMouse, {1, 2, 3, 4}));
    ASSERT_TRUE(Eventually([&] { return acted.load(); }));
    ASSERT_TRUE(WaitForThreadCount(threads));
  }
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_TRUE(jvm->Errors().empty());
}

// The mouse callback destroys both workers, and Java starts the sensor as
// soon as that returns: the start waits for the old worker, whose stop comes
// before the start's 1, and the new worker alone serves the node.
TEST_F(VisorlabEnding, InitAfterADestroyFromTheMouseCallbackWaitsForTheEndingWorker) {
  Boot({kOvr, kMouse});
  StartSensor();
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(env, nullptr), 1);
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  std::atomic<bool> destroyed{false};
  jvm->CallIn("onMouseDataReceived", [&](JNIEnv* workerEnv) {
    NativeDestroy(workerEnv);
    destroyed = true;
  });
  ASSERT_TRUE(devices.InjectReport(kMouse, {1, 2, 3, 4}));
  ASSERT_TRUE(Eventually([&] { return destroyed.load(); }));
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  EXPECT_LE(devices.OpenCount(kOvr), 1);
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, kOffsetReply));
  Send(18);
  EXPECT_TRUE(WaitForOffsetValue(1));
  EXPECT_EQ(devices.TotalOpens(kOvr), 2);
  Destroy();
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 2u);
  ExpectAllLetGo();
}

// The mouse callback destroys both workers and starts the sensor again at
// once, while the old sensor worker still waits in a request: the start
// reports 1 without waiting, the old run's stop is not announced after it,
// and the new worker alone serves the node once the old one has closed it.
TEST_F(VisorlabEnding, InitFromTheMouseCallbackAfterADestroyIsNotFollowedByTheOldStop) {
  Boot({kOvr, kMouse});
  StartSensor();
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(env, nullptr), 1);
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  ASSERT_TRUE(devices.HoldRequests(kOvr, true));
  Send(1);
  ASSERT_TRUE(WaitForHeld(1));
  std::atomic<int> started{-1};
  jvm->CallIn("onMouseDataReceived", [&](JNIEnv* workerEnv) {
    NativeDestroy(workerEnv);
    started = Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(workerEnv, nullptr);
  });
  ASSERT_TRUE(devices.InjectReport(kMouse, {1, 2, 3, 4}));
  ASSERT_TRUE(Eventually([&] { return started.load() != -1; }));
  EXPECT_EQ(started.load(), 1);
  devices.HoldRequests(kOvr, false);
  // The new worker opens the node only once the old one has closed it.
  EXPECT_TRUE(devices.WaitUntil([&] { return devices.TotalOpens(kOvr) == 2; }, kWaitMs));
  EXPECT_EQ(devices.OpenCount(kOvr), 1);
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, kOffsetReply));
  Send(18);
  EXPECT_TRUE(WaitForOffsetValue(1));
  EXPECT_TRUE(jvm->CallsOf("onSensorStateChanged").empty());
  Destroy();
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  ExpectAllLetGo();
}

// The sensor worker, ended by an unplug, is still in its last callback when
// the mouse callback starts the sensor: that start cannot wait, and a 1
// would be followed by the rest of that stop, so it reports 0 (logged) and
// opens nothing; the ending worker alone goes on to close the node.
TEST_F(VisorlabEnding, InitFromTheMouseCallbackDuringTheSensorsLastCallbackReportsZero) {
  Boot({kOvr, kMouse});
  StartSensor();
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(env, nullptr), 1);
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  LogCapture log;
  std::atomic<int> started{-1};
  std::atomic<bool> inLastCallback{false};
  // The fake VM acts in one callback at a time: the sensor's sets the mouse's.
  jvm->CallIn("onSensorStateChanged", [&](JNIEnv*) {
    jvm->CallIn("onMouseDataReceived", [&](JNIEnv* workerEnv) {
      started = Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(workerEnv, nullptr);
    });
    inLastCallback = true;
    EXPECT_TRUE(Eventually([&] { return started.load() != -1; }));
  });
  ASSERT_TRUE(devices.RemoveDevice(kOvr));
  ASSERT_TRUE(Eventually([&] { return inLastCallback.load(); }));
  ASSERT_TRUE(devices.AddHidrawDevice(kOvr, vtx_test::HidrawInfo{}));
  ASSERT_TRUE(devices.InjectReport(kMouse, {1, 2, 3, 4}));
  ASSERT_TRUE(Eventually([&] { return started.load() != -1; }));
  EXPECT_EQ(started.load(), 0);
  EXPECT_TRUE(LoggedAt(log, ANDROID_LOG_INFO,
                       "SensorModule_nativeInit - the last sensor worker has not ended"));
  EXPECT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_EQ(devices.TotalOpens(kOvr), 0);  // the node back is a new device
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  // A start after that stop works.
  StartSensor();
  EXPECT_EQ(devices.TotalOpens(kOvr), 1);
}

// The worker waits in a request the device never answers: nativeDestroy
// returns all the same (logged); until the worker has ended, a start opens
// nothing and returns 0 (logged); once the request returns, the worker ends
// and frees its object, and a start works again.
TEST_F(VisorlabEnding, DestroyReturnsWhileTheWorkerWaitsForADeviceThatDoesNotAnswer) {
  Boot();
  size_t threads = ThreadCount();
  StartSensor();
  LogCapture log;
  ASSERT_TRUE(devices.HoldRequests(kOvr, true));
  Send(1);
  EXPECT_TRUE(WaitForHeld(1));
  EXPECT_TRUE(ReturnsWithin(3000, NativeDestroy, [&] { devices.HoldRequests(kOvr, false); }));
  EXPECT_TRUE(LoggedAt(log, ANDROID_LOG_INFO,
                       "StopSensor() - the worker has not ended, it ends by itself"));
  EXPECT_EQ(gSensorThread.load(), nullptr);
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 0);
  EXPECT_TRUE(LoggedAt(log, ANDROID_LOG_INFO,
                       "SensorModule_nativeInit - the last sensor worker has not ended"));
  EXPECT_EQ(devices.TotalOpens(kOvr), 1);
  EXPECT_TRUE(jvm->CallsOf("onSensorStateChanged").empty());
  devices.HoldRequests(kOvr, false);
  EXPECT_TRUE(jvm->WaitForCalls("onSensorStateChanged", 1, kWaitMs));
  EXPECT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_TRUE(WaitForThreadCount(threads));
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  StartSensor();
  EXPECT_EQ(devices.TotalOpens(kOvr), 2);
  EXPECT_TRUE(jvm->Errors().empty());
}

}  // namespace
}  // namespace visorlab_test
