// The mouse worker on a served "/dev/hidraw1".
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "worker_fixture.h"

namespace visorlab_test {
namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;
using Bytes = std::vector<uint8_t>;

// Drives the mouse worker through the exported JNI functions, with a served node on one side and a
// JVM that records calls on the other. An injected report should come out twice, as an
// onMouseDataReceived call and as an output report with the same bytes. The worker runs on its own
// thread, so the tests wait for a poll, a call, a log line or a detach before they check.
class VisorlabMouse : public WorkerTest {
 protected:
  void StartMouse() {
    ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInitMouse(env, nullptr), 1);
  }
  void DestroyMouse() {
    Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroyMouse(env, nullptr);
  }
};

TEST_F(VisorlabMouse, ReportsReachJavaAndAreEchoed) {
  Boot({kMouse});
  LogCapture log;
  StartMouse();
  // Once the worker polls, it has opened the node and is ready for the reports.
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  ASSERT_TRUE(devices.InjectReport(kMouse, {0x01, 0x05, 0xFB, 0x00}));
  ASSERT_TRUE(devices.InjectReport(kMouse, {0xFF, 0x80, 0x7F, 0x10}));
  ASSERT_TRUE(jvm->WaitForCalls("onMouseDataReceived", 2, kWaitMs));
  // The worker is stopped before the checks, because its detach, its closed node and its released
  // references exist only after it has ended.
  DestroyMouse();
  // The bytes reach Java unsigned: 0xFB arrives as 251, not -5, and 0x80 as 128.
  const std::vector<JavaCall> calls = {
      {"onMouseDataReceived", {Scalar(1), Scalar(5), Scalar(251), Scalar(0)}},
      {"onMouseDataReceived", {Scalar(255), Scalar(128), Scalar(127), Scalar(16)}},
  };
  EXPECT_EQ(jvm->Calls(), calls);
  EXPECT_EQ(devices.OutputReports(kMouse),
            (std::vector<Bytes>{{0x01, 0x05, 0xFB, 0x00}, {0xFF, 0x80, 0x7F, 0x10}}));
  int echoes = 0;
  for (const LogLine& line : log.Lines()) {
    // Each injected report is four bytes long, so two such lines are expected.
    if (line.text == "writecmd ok 4" && line.priority == ANDROID_LOG_INFO) ++echoes;
  }
  EXPECT_EQ(echoes, 2);
  EXPECT_TRUE(devices.WaitForOpenCount(kMouse, 0, kWaitMs));
  EXPECT_EQ(jvm->Detaches(), 1);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabMouse, ReadOnlyNodeReportsWithoutEcho) {
  Boot({kMouse});
  // This must precede StartMouse, since it decides how the worker's open turns out.
  ASSERT_TRUE(devices.SetReadOnly(kMouse, true));
  LogCapture log;
  StartMouse();
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  ASSERT_TRUE(devices.InjectReport(kMouse, {0x02, 0x00, 0x01, 0x00}));
  ASSERT_TRUE(jvm->WaitForCalls("onMouseDataReceived", 1, kWaitMs));
  EXPECT_EQ(jvm->Calls(), (std::vector<JavaCall>{{"onMouseDataReceived",
                                                  {Scalar(2), Scalar(0), Scalar(1), Scalar(0)}}}));
  EXPECT_TRUE(HasLog(log, "OpenDevice() - failed to open /dev/hidraw1 [w] device = -1"));
  // Error 9 is EBADF: the write went to descriptor -1, while reading and the Java call still
  // worked.
  EXPECT_TRUE(HasLog(log, "writecmd -1 9 Bad file descriptor"));
  EXPECT_TRUE(devices.OutputReports(kMouse).empty());
}

TEST_F(VisorlabMouse, SecondInitStartsNothing) {
  Boot({kMouse});
  LogCapture log;
  StartMouse();
  // StartMouse asserts a result of 1, so a repeated init also has to report success.
  StartMouse();
  EXPECT_TRUE(HasLog(log, "MouseThread Init() - already initialized"));
  EXPECT_TRUE(HasLog(log, "StartMouse() - already started"));
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  DestroyMouse();
  // One open and one attach in total show that the second init started no other worker.
  EXPECT_EQ(devices.TotalOpens(kMouse), 1);
  EXPECT_EQ(jvm->Attaches(), 1);
}

TEST_F(VisorlabMouse, WithoutItsNodeTheWorkerEnds) {
  Boot({kOvr});
  LogCapture log;
  size_t threads = ThreadCount();
  StartMouse();
  ASSERT_TRUE(WaitForLog(log, "OnMouseEvent() - not found device /dev/hidraw1"));
  EXPECT_TRUE(HasLog(log, "OpenDevice() - O_RDONLY failed to open /dev/hidraw1 [w] device = -1"));
  // The object stays with no worker: once its thread is gone, the next call
  // initialises afresh.
  ASSERT_TRUE(WaitForThreadCount(threads));
  StartMouse();
  ASSERT_TRUE(WaitForLog(log, "OnMouseEvent() - not found device /dev/hidraw1", 2));
  EXPECT_FALSE(HasLog(log, "MouseThread Init() - already initialized"));
  EXPECT_EQ(jvm->Attaches(), 0);
}

TEST_F(VisorlabMouse, IdleWorkerLogsTimeouts) {
  Boot({kMouse});
  LogCapture log;
  StartMouse();
  // No report is injected, so the read runs into its timeout; the empty call list below shows that
  // a timeout is not passed on to Java.
  ASSERT_TRUE(WaitForLog(log, "OnMouseEvent() read timeout"));
  DestroyMouse();
  EXPECT_TRUE(jvm->Calls().empty());
}

TEST_F(VisorlabMouse, MissingMethodStopsTheWorker) {
  // The second argument takes onMouseDataReceived away from the Java class, so the worker's lookup
  // fails.
  Boot({kMouse}, {"onMouseDataReceived"});
  LogCapture log;
  StartMouse();
  // Nobody calls destroy here: the worker itself must detach and close the node after the failed
  // lookup.
  ASSERT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  ASSERT_TRUE(devices.WaitForOpenCount(kMouse, 0, kWaitMs));
  std::vector<LogLine> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      LogLine{ANDROID_LOG_INFO, "VISORLAB_log", "OnMouseEvent() failed to find method"}),
            lines.end());
}

TEST_F(VisorlabMouse, VanishingNodeEndsTheWorker) {
  Boot({kMouse});
  LogCapture log;
  StartMouse();
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  // Serving ends while the worker waits in its poll, as if the device had been unplugged.
  devices.Stop();
  ASSERT_TRUE(jvm->WaitForDetaches(1, kWaitMs));
  bool lost = false;
  for (const std::string& text : log.Texts("VISORLAB_log")) {
    // rfind from position 0 is a prefix test, which leaves the text after the bracket open.
    lost = lost || text.rfind("OnMouseEvent() device lost [", 0) == 0;
  }
  EXPECT_TRUE(lost);
}

TEST_F(VisorlabMouse, DestroyStopsBothWorkers) {
  Boot({kOvr, kMouse});
  StartSensor();
  StartMouse();
  ASSERT_TRUE(devices.WaitForPollWaiter(kMouse, kWaitMs));
  // This single call has to end both workers, hence the two detaches expected below.
  Destroy();
  // The pointers must be null as soon as Destroy returns, whereas the closing of the nodes is
  // given time.
  EXPECT_EQ(gMouseThread.load(), nullptr);
  EXPECT_EQ(gSensorThread.load(), nullptr);
  EXPECT_TRUE(devices.WaitForOpenCount(kMouse, 0, kWaitMs));
  EXPECT_TRUE(devices.WaitForOpenCount(kOvr, 0, kWaitMs));
  EXPECT_EQ(jvm->Detaches(), 2);
  EXPECT_EQ(jvm->LiveGlobalRefs(), 0);
  env = nullptr;
}

}  // namespace
}  // namespace visorlab_test
