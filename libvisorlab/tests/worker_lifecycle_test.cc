// Start, stop and failure of the sensor worker; references and attachment over its life.
#include <android/log.h>
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tracker_report.h"
#include "worker_fixture.h"

namespace visorlab_test {
namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;
using Bytes = std::vector<uint8_t>;

class VisorlabLifecycle : public WorkerTest {
 protected:
  bool WaitForStateCalls(size_t count) {
    return jvm->WaitForCalls("onSensorStateChanged", count, kWaitMs);
  }
  bool WaitForDetaches(int count) {
    return jvm->WaitForDetaches(count, kWaitMs);
  }
  static std::vector<int> LogPriorities(const LogCapture& log, const std::string& text) {
    std::vector<int> priorities;
    for (const LogLine& line : log.Lines()) {
      if (line.tag == "VISORLAB_log" && line.text == text) priorities.push_back(line.priority);
    }
    return priorities;
  }
};

TEST_F(VisorlabLifecycle, NoSensorNodeMeansNoWorker) {
  Boot({"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2", "/dev/hidraw3"});
  LogCapture log;
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 0);
  EXPECT_EQ(gSensorThread.load(), nullptr);
  for (const char* node : {"hidraw0", "hidraw1", "hidraw2", "hidraw3"}) {
    EXPECT_TRUE(HasLog(log, std::string("CheckDevInfo() - list: ") + node));
    EXPECT_TRUE(HasLog(log, std::string("CheckDevInfo() - check: /dev/") + node));
  }
  EXPECT_FALSE(HasLog(log, "Init() - init success"));
  Send(1);
  EXPECT_TRUE(HasLog(log, "need to initialize sensor thread"));
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);  // the failed object let its class go
  EXPECT_EQ(jvm->Attaches(), 0);
}

TEST_F(VisorlabLifecycle, MissingClassFailsInit) {
  Boot();
  jvm->HideSensorModule(true);
  LogCapture log;
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 0);
  EXPECT_EQ(gSensorThread.load(), nullptr);
  EXPECT_EQ(LogPriorities(log, "Init() - failed to find class"),
            std::vector<int>{ANDROID_LOG_INFO});
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, SecondInitWhileRunningStartsNothing) {
  Boot();
  LogCapture log;
  StartSensor();
  EXPECT_TRUE(HasLog(log, "Init() - init success"));
  EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  EXPECT_TRUE(HasLog(log, "Init() - already initialized"));
  EXPECT_TRUE(HasLog(log, "StartSensor() - already started"));
  Destroy();
  EXPECT_EQ(gSensorThread.load(), nullptr);
  EXPECT_EQ(devices.TotalOpens(kOvr), 1);
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_EQ(jvm->Calls(), (std::vector<JavaCall>{{"onSensorStateChanged", {Scalar(1)}}}));
  EXPECT_EQ(jvm->Attaches(), 1);
  EXPECT_EQ(jvm->Detaches(), 1);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);  // Init's class reference went with the object
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, TwoJavaThreadsInitAtOnceStartOneWorker) {
  Boot();
  std::atomic<int> ready{0};
  std::atomic<int> results{0};
  auto init = [&] {
    JNIEnv* threadEnv = jvm->JavaThreadEnv();
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    results.fetch_add(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(threadEnv, nullptr));
  };
  std::thread first(init);
  std::thread second(init);
  first.join();
  second.join();
  EXPECT_EQ(results.load(), 2);
  ASSERT_TRUE(devices.WaitForPollWaiter(kOvr, kWaitMs));
  Destroy();
  EXPECT_EQ(devices.TotalOpens(kOvr), 1);
  EXPECT_EQ(jvm->Attaches(), 1);
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
}

TEST_F(VisorlabLifecycle, JavaThreadsQueueWhileTheWorkerRuns) {
  Boot();
  StartSensor();
  LogCapture log;
  constexpr int kThreads = 4;
  constexpr int kWords = 8;  // each waits out one 50 ms step with nothing to read
  std::vector<std::thread> java;
  for (int t = 0; t < kThreads; ++t) {
    java.emplace_back([&] {
      JNIEnv* threadEnv = jvm->JavaThreadEnv();
      for (int k = 0; k < kWords; ++k) {
        Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmd(threadEnv, nullptr, 17);
        Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(threadEnv, nullptr, k & 1);
      }
    });
  }
  // Meanwhile the first Java thread asks again and again.
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  }
  for (std::thread& thread : java) thread.join();
  EXPECT_TRUE(WaitForLog(log, "WriteCmd() - invalid cmd [17]", kThreads * kWords));
  Destroy();
  EXPECT_EQ(devices.TotalOpens(kOvr), 1);
  EXPECT_EQ(jvm->Attaches(), 1);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, ReadOnlyNodeStillServesCommands) {
  Boot();
  ASSERT_TRUE(devices.SetReadOnly(kOvr, true));
  LogCapture log;
  StartSensor();
  EXPECT_TRUE(HasLog(log, "OpenDevice() - failed to open /dev/ovr0 [w]"));
  EXPECT_FALSE(HasLog(log, "OpenDevice() - failed to open /dev/ovr0"));
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, Reply({0x2E, 0, 1, 0, 0x2C, 0x01})));
  Send(18);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 1, kWaitMs));
  EXPECT_EQ(jvm->Calls(), (std::vector<JavaCall>{{"onSensorOffsetValueReceived", {Scalar(300)}}}));
}

TEST_F(VisorlabLifecycle, RestartAfterDestroy) {
  Boot();
  for (int round = 1; round <= 3; ++round) {
    StartSensor();
    Destroy();
    EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
    EXPECT_EQ(jvm->Detaches(), round);
  }
  EXPECT_EQ(devices.TotalOpens(kOvr), 3);
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 3u);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, MissingMandatoryCallbackStopsTheWorker) {
  Boot({kOvr}, {"onSensorProximityReceived"});
  LogCapture log;
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(WaitForStateCalls(1));
  ASSERT_TRUE(WaitForDetaches(1));
  EXPECT_EQ(LogPriorities(log, "OnSensorEvent() failed to find method (jMethodProximity)"),
            std::vector<int>{ANDROID_LOG_INFO});
  EXPECT_EQ(jvm->Calls(), (std::vector<JavaCall>{{"onSensorStateChanged", {Scalar(1)}}}));
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_TRUE(jvm->Errors().empty());  // each failed lookup's exception was cleared
  // The object stays; the next nativeInit starts a new worker.
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(WaitForStateCalls(2));
  EXPECT_EQ(devices.TotalOpens(kOvr), 2);
}

// Java may answer the state callback with nativeInit at once, while the
// worker is still in that callback: a new worker must start all the same.
TEST_F(VisorlabLifecycle, InitRightAfterTheStateCallbackStartsANewWorker) {
  Boot({kOvr}, {"onSensorProximityReceived"});  // each worker ends by itself
  jvm->HoldIn("onSensorStateChanged");
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(WaitForStateCalls(1));
  std::atomic<int> result{-1};
  std::thread java([&] {
    result = Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(jvm->JavaThreadEnv(),
                                                                           nullptr);
  });
  // The old worker stays in its callback a while; nativeInit does not wait
  // for it: the worker runs again once its callback and clean-up are over.
  timespec pause{0, 100000000};
  nanosleep(&pause, nullptr);
  jvm->Release();
  java.join();
  EXPECT_EQ(result.load(), 1);
  ASSERT_TRUE(WaitForStateCalls(2));
  Destroy();
  EXPECT_EQ(jvm->Attaches(), 2);
  EXPECT_EQ(devices.TotalOpens(kOvr), 2);
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 2u);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, StateCallbackMissingIsLogged) {
  Boot({kOvr}, {"onSensorStateChanged"});
  LogCapture log;
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(WaitForDetaches(1));
  EXPECT_TRUE(HasLog(log, "OnSensorEvent() failed to find method (state)"));
  EXPECT_TRUE(HasLog(log, "OnSensorEvent() - call State failed"));
  EXPECT_TRUE(jvm->Calls().empty());
}

TEST_F(VisorlabLifecycle, AttachFailureStopsTheWorker) {
  Boot();
  jvm->FailAttach(true);
  LogCapture log;
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(WaitForLog(log, "OnSensorEvent() - call State failed"));
  EXPECT_EQ(LogPriorities(log, "OnSensorEvent() failed to get env"),
            std::vector<int>{ANDROID_LOG_INFO});
  ASSERT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_EQ(jvm->Detaches(), 0);
}

TEST_F(VisorlabLifecycle, OptionalCallbacksMayBeMissing) {
  Boot({kOvr}, {"onTestData", "onSensorNVReceived"});
  StartSensor();
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, Reply({0x2C, 44, 1})));
  Send(14);
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, Reply({0x2E, 0, 1, 0, 0x01, 0x02})));
  Send(18);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 1, kWaitMs));
  EXPECT_EQ(jvm->Calls(),
            (std::vector<JavaCall>{{"onSensorOffsetValueReceived", {Scalar(0x0201)}}}));
  EXPECT_EQ(devices.GetFeatureRequests(kOvr).size(), 2u);
}

TEST_F(VisorlabLifecycle, VanishingDeviceEndsTheWorkerWithItsStateCallback) {
  Boot();
  StartSensor();
  LogCapture log;
  devices.Stop();
  ASSERT_TRUE(WaitForStateCalls(1));
  ASSERT_TRUE(WaitForDetaches(1));
  bool lost = false;
  for (const LogLine& line : log.Lines()) {
    if (line.text.rfind("OnSensorEvent() device lost [", 0) == 0) {
      lost = true;
      EXPECT_EQ(line.priority, ANDROID_LOG_INFO);
    }
  }
  EXPECT_TRUE(lost);
  // The object stays for the next nativeInit; nativeDestroy still works.
  Destroy();
  EXPECT_EQ(jvm->CallsOf("onSensorStateChanged").size(), 1u);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabLifecycle, ThrowingCallbackDoesNotStopTheWorker) {
  Boot();
  StartSensor();
  jvm->ThrowFrom("onSensorOffsetValueReceived");
  LogCapture log;
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(devices.QueueFeatureReply(kOvr, Reply({0x2E, 0, 1, 0, 0x05, 0x00})));
    Send(18);
    ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", k + 1u, kWaitMs));
  }
  Destroy();
  EXPECT_TRUE(jvm->Errors().empty());
  EXPECT_EQ(LogPriorities(log, "CallJavaStatic() - the callback threw an exception").size(), 2u);
}

TEST_F(VisorlabLifecycle, LocalReferencesStayFlatOverThousandsOfReports) {
  Boot();
  StartSensor();
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(env, nullptr, 1);
  Bytes tracker = BuildTrackerReport(SampleTracker());
  Bytes version = Reply({0x21, 0x33, 1, 2, 0x10, 0x11, 0x30, 0x0C});
  const std::vector<std::pair<int, Bytes>> replies = {
      {1, version},
      {2, Reply({0x22, 16, 1})},
      {3, Reply({0x23, 48, 1})},
      {4, Reply({0x24, 9, 1})},
      {5, Reply({0x25, 3, 1})},
      {8, Reply({0x28, 0, 1})},
      {9, Reply({0x29, 0, 1})},
      {10, Reply({0x2B, 40, 1, 0, 'S', 'N'})},
      {14, Reply({0x2C, 44, 1})},
      {15, Reply({0x2D, 0, 1})},
      {18, Reply({0x2E, 0, 1})},
      {19, Reply({0x2F, 0, 1})},
      {6, Reply({0x26, 0, 1, 0})},
      {7, Reply({0x27, 0, 1, 0})},
  };
  constexpr int kRounds = 150;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& reply : replies) {
      ASSERT_TRUE(devices.QueueFeatureReply(kOvr, reply.second));
      Send(reply.first);
    }
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(devices.InjectReport(kOvr, tracker));
    ASSERT_TRUE(jvm->WaitForCalls("onSensorABSReceive", round + 1u, kWaitMs)) << round;
  }
  ASSERT_TRUE(devices.WaitForDrained(kOvr, kWaitMs));
  Destroy();
  EXPECT_EQ(jvm->Calls().size(), kRounds * (replies.size() + 10) + 1);
  // The String class held for the worker's life, plus one callback's arguments.
  EXPECT_LE(jvm->MostLocalRefs(), 5);
  EXPECT_TRUE(jvm->Errors().empty());
}

}  // namespace
}  // namespace visorlab_test
