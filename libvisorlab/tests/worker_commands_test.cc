// The sensor worker on a served "/dev/ovr0": exact frames sent, replies and reports as Java receives them.
#include <android/log.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"
#include "tracker_report.h"
#include "worker_fixture.h"

namespace visorlab_test {
namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;
using Bytes = std::vector<uint8_t>;

class VisorlabWorker : public WorkerTest {};

void SendIF(JNIEnv* env, int cmd, float value) {
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmdIF(env, nullptr, cmd, value);
}

TEST_F(VisorlabWorker, SendCommandsWriteTheirExactFrames) {
  Boot();
  StartSensor();
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, Reply({0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01})));
  Send(11);
  Send(12);
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeNVSendCmd(env, nullptr, 13, 0x112, 0x56);
  SendIF(env, 16, 300.7f);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 1, kWaitMs));
  SendIF(env, 16, -1.0f);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 2, kWaitMs));
  const std::vector<Bytes> frames = {
      {0x2A, 0x02, 0x00, 0x01, 0x01},
      {0x2A, 0x02, 0x00, 0x00, 0x00},
      {0x2C, 0x02, 0x01, 0x00, 0x12, 0x56},
      {0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01, 0x00},
      {0x2E, 0x03, 0x01, 0x00, 0x00, 0x00, 0x01},
  };
  EXPECT_EQ(devices.SetFeatureFrames(kOvr), frames);
  // Only the offset write with a value reads back, the whole 64-byte report.
  std::vector<vtx_test::FeatureRequest> requests = devices.GetFeatureRequests(kOvr);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].report_id, 0x2E);
  EXPECT_EQ(requests[0].length, 64u);
  const std::vector<JavaCall> calls = {
      {"onSensorOffsetReceived", {Scalar(1)}},
      {"onSensorOffsetValueReceived", {Scalar(300)}},
      {"onSensorOffsetValueReceived", {Scalar(-1)}},
  };
  EXPECT_EQ(jvm->Calls(), calls);
}

TEST_F(VisorlabWorker, FailedOrShortOffsetReadBackIsAMismatch) {
  Boot();
  StartSensor();
  LogCapture log;
  ASSERT_TRUE(devices.QueueFeatureError(kOvr, EPIPE));
  SendIF(env, 16, 300.0f);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 1, kWaitMs));
  // Three bytes read back: bytes 4 and 5 would still be the frame sent.
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, {0x2E, 0x03, 0x01}));
  SendIF(env, 16, 300.0f);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorOffsetValueReceived", 2, kWaitMs));
  // Both calls, as on success, with the value 0 for what was not read back.
  const std::vector<JavaCall> calls = {
      {"onSensorOffsetReceived", {Scalar(0)}},
      {"onSensorOffsetValueReceived", {Scalar(0)}},
      {"onSensorOffsetReceived", {Scalar(0)}},
      {"onSensorOffsetValueReceived", {Scalar(0)}},
  };
  EXPECT_EQ(jvm->Calls(), calls);
  EXPECT_TRUE(HasLog(log, "offset value = 300, temp = 0 ret = 0"));
  EXPECT_TRUE(HasLog(log, "offset value = 300, temp = 0"));
  EXPECT_TRUE(HasLog(log, "GetFeatureReport 0x2e 32, strerror = Broken pipe"));
}

struct ReplyCase {
  int cmd;
  Bytes reply;
  JavaCall call;
};

Bytes WithTriples(Bytes reply, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  PackTriple(a, b, c, &reply[4]);
  PackTriple(d, e, f, &reply[12]);
  return reply;
}

Bytes WithDoubles(Bytes reply, const std::vector<double>& values) {
  for (size_t k = 0; k < values.size(); ++k) {
    uint8_t bytes[8];
    memcpy(bytes, &values[k], sizeof bytes);  // both ABIs here are little-endian
    std::copy(bytes, bytes + 8, reply.begin() + static_cast<long>(4 + 8 * k));
  }
  return reply;
}

Bytes WithText(Bytes reply, size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), reply.begin() + static_cast<long>(offset));
  return reply;
}

std::vector<ReplyCase> ReplyCases() {
  Bytes version = Reply({0x21, 0x33, 1, 2, 0x10, 0x11, 0x30, 0x0C});
  version = WithText(version, 9, "VL-SW-000042");
  version = WithText(version, 22, std::string("\x03" "HWREV\xE9!", 8));
  version = WithText(version, 31, "UNIT-7");
  version = WithText(version, 44, "2026-12-18");
  return {
      {1, version,
       {"onSensorVerInfoReceived",
        {Texts({"0x10", "0x11", "0x30", "Q804_Me_0xc", "VL-SW-000042", "\x03" "HWREV\xE9!",
                "UNIT-7", "2026-12-18"}),
         Scalar(1)}}},
      {2, WithTriples(Reply({0x22, 16, 1}), -1, 2, -3, 1048575, -1048576, 7),
       {"onSensorCalDataReceived", {Numbers({1048575, -1048576, 7}), Numbers({-1, 2, -3})}}},
      {3, WithDoubles(Reply({0x23, 48, 1}), {1.5, -2.25, 4, -8, 0.125, 1e6}),
       {"onSensorCalCrossAxisReceived", {Numbers({-8, 0.125, 1e6}), Numbers({1.5, -2.25, 4})}}},
      {4, Reply({0x24, 9, 1, 0xF0, 1, 0x80, 0xFF, 4, 5}),
       {"onSensorTouchInfoReceived", {Scalar(240), Numbers({1, 128, 255, 4, 5})}}},
      {5, Reply({0x25, 3, 0}), {"onSensorFirmUpdateReceived", {Scalar(0)}}},
      {9, Reply({0x29, 0, 1, 0, 0xC8, 0x64, 0xFF, 0xFE}),
       {"onSensorProximityReceived", {Scalar(200), Scalar(100), Scalar(-2)}}},
      {10, WithText(Reply({0x2B, 40, 1}), 4, std::string("R3CN-\xA9\0ZZ", 8)),
       {"onSerialNumberReceived", {Text("R3CN-\xA9")}}},
      {15, Reply({0x2D, 0, 1, 0, 3, 0, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                              1, 0, 0, 0x80}),
       {"onBISTReceived",
        {Scalar(3), Scalar(0x12345678), Scalar(-1), Scalar(static_cast<int32_t>(0x80000001u))}}},
      {18, Reply({0x2E, 0, 1, 0, 0x2C, 0x01}),
       {"onSensorOffsetValueReceived", {Scalar(300)}}},
      {19, Reply({0x2F, 0, 1, 0, 0x18, 0xFC, 0xE8, 0x03, 0x00, 0x80}),
       {"onSensorAccelValueReceived", {Scalar(-1000), Scalar(1000), Scalar(-32768)}}},
  };
}

TEST_F(VisorlabWorker, EachReplyReachesItsCallback) {
  Boot();
  StartSensor();
  std::vector<JavaCall> expected;
  for (const ReplyCase& c : ReplyCases()) {
    ASSERT_TRUE(devices.QueueFeatureReply(kOvr, c.reply));
    size_t before = jvm->CallsOf(c.call.method).size();
    Send(c.cmd);
    ASSERT_TRUE(jvm->WaitForCalls(c.call.method, before + 1, kWaitMs)) << c.cmd;
    expected.push_back(c.call);
  }
  EXPECT_EQ(jvm->Calls(), expected);
  std::vector<vtx_test::FeatureRequest> requests = devices.GetFeatureRequests(kOvr);
  const uint8_t ids[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x29, 0x2B, 0x2D, 0x2E, 0x2F};
  ASSERT_EQ(requests.size(), sizeof ids);
  for (size_t k = 0; k < sizeof ids; ++k) EXPECT_EQ(requests[k].report_id, ids[k]);
  EXPECT_TRUE(jvm->Errors().empty());
}

TEST_F(VisorlabWorker, MagsensorAndNVReplies) {
  Boot();
  StartSensor();
  Bytes mag = Reply({0x28, 0, 1, 0, 1, 2, 3, 0xF4, 5, 6, 0xFF, 0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00,
                     0xAB, 0x01, 0x02, 0x7F, 0xFF, 0x00, 0x09});
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, mag));
  Send(8);
  Bytes nv = WithText(Reply({0x2C, 44, 1, 0, 0xAA, 0xBB}), 6, "AB-9 z");
  ASSERT_TRUE(devices.QueueFeatureReply(kOvr, nv));
  Send(14);
  ASSERT_TRUE(jvm->WaitForCalls("onSensorNVReceived", 1, kWaitMs));
  std::vector<double> shorts = {1, 2, 3, 0xF4, 5, 6, 0xFF, 0x1234, -2, -32768, 0xAB, 0x0102,
                                0x7FFF, 9};
  shorts.resize(49, 0);
  std::vector<double> nvBytes = {'A', 'B', 'F', '9', 'F', 'z'};
  nvBytes.resize(42, 'F');
  const std::vector<JavaCall> calls = {
      {"onSensorMagsensorReceived", {Numbers(shorts)}},
      {"onSensorNVReceived", {Numbers(nvBytes)}},
  };
  EXPECT_EQ(jvm->Calls(), calls);
}

Bytes TouchPage(uint8_t type, uint8_t page, int count, int first) {
  Bytes report = Reply({type, 0, 1, page});
  for (int k = 0; k < count; ++k) {
    int value = (first + k) * 0x0321 - 0x5000;
    report[4 + 2 * k] = static_cast<uint8_t>((value >> 8) & 0xFF);
    report[5 + 2 * k] = static_cast<uint8_t>(value & 0xFF);
  }
  return report;
}

TEST_F(VisorlabWorker, TouchPagesWaitForTheirSecondPage) {
  Boot();
  StartSensor();
  std::vector<double> values;
  for (int k = 0; k < 49; ++k) values.push_back(static_cast<int16_t>(k * 0x0321 - 0x5000));
  struct PageCase {
    int cmd;
    uint8_t type;
    const char* method;
  };
  for (const PageCase& c : {PageCase{6, 0x26, "onSensorDeltaReceive"},
                            PageCase{7, 0x27, "onSensorABSReceive"}}) {
    ASSERT_TRUE(devices.QueueFeatureReply(kOvr, TouchPage(c.type, 1, 30, 0)));
    ASSERT_TRUE(devices.QueueFeatureReply(kOvr, TouchPage(c.type, 0, 19, 30)));
    Send(c.cmd);  // once: the first page asks for the second itself
    ASSERT_TRUE(jvm->WaitForCalls(c.method, 1, kWaitMs));
    EXPECT_EQ(jvm->CallsOf(c.method), (std::vector<JavaCall>{{c.method, {Numbers(values)}}}));
  }
  std::vector<vtx_test::FeatureRequest> requests = devices.GetFeatureRequests(kOvr);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].report_id, 0x26);
  EXPECT_EQ(requests[3].report_id, 0x27);
}

TEST_F(VisorlabWorker, TrackerReportsWithThePhoneMagnetometer) {
  Boot();
  ASSERT_TRUE(vtx_test::MakeDirs("/data/sensors"));
  ASSERT_TRUE(vtx_test::WriteFile("/data/sensors/magnetic_field", "12.5 -3.25 40\n"));
  StartSensor();
  LogCapture log;
  TrackerFixture fixture = SampleTracker();
  Bytes report = BuildTrackerReport(fixture);
  // Not forwarded until Java asks for the stream.
  ASSERT_TRUE(devices.InjectReport(kOvr, report));
  ASSERT_TRUE(devices.WaitForDrained(kOvr, kWaitMs));
  // A step that times out after the read shows the report was handled.
  log.Clear();
  ASSERT_TRUE(WaitForLog(log, "OnSensorEvent() read timeout"));
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(env, nullptr, 5);
  // 61 bytes are too short for the magnetometer fields.
  ASSERT_TRUE(devices.InjectReport(kOvr, Bytes(report.begin(), report.begin() + 61)));
  report[2] = 0x01;  // timestamp 0xBE01
  ASSERT_TRUE(devices.InjectReport(kOvr, report));
  ASSERT_TRUE(jvm->WaitForCalls("onSensorDataReceived", 1, kWaitMs));
  const JavaCall expected = {
      "onSensorDataReceived",
      {Scalar(2), Scalar(0xBE01), Scalar(-300),
       Numbers({-123456, 654321, -2, 1, -1, 250000}),
       Numbers({-1, 1048575, -1048576, 4096, -4096, 0}), Numbers({0, 0, 0}),
       Numbers({12.5, -3.25, 40})}};
  EXPECT_EQ(jvm->Calls(), std::vector<JavaCall>{expected});
  EXPECT_TRUE(HasLog(log, "Decode() - size error"));
  EXPECT_TRUE(HasLog(log, "*#0*# accel -1 1048575 -1048576 gyro -123456 654321 -2"));
  // A new reading replaces the old; without one the last is used again.
  ASSERT_TRUE(vtx_test::WriteFile("/data/sensors/magnetic_field", "12.5 -3.25 40\n1 2 3\n"));
  ASSERT_TRUE(devices.InjectReport(kOvr, report));
  ASSERT_TRUE(devices.InjectReport(kOvr, report));
  ASSERT_TRUE(jvm->WaitForCalls("onSensorDataReceived", 3, kWaitMs));
  std::vector<JavaCall> calls = jvm->CallsOf("onSensorDataReceived");
  EXPECT_EQ(calls[1].args[6], Numbers({1, 2, 3}));
  EXPECT_EQ(calls[2].args[6], Numbers({1, 2, 3}));
}

TEST_F(VisorlabWorker, ProbesFromTheJavaThread) {
  Boot();
  StartSensor();
  LogCapture log;
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(env, nullptr, 0x105);
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeReportCmd(env, nullptr, 0);
  Java_com_trivolt_android_app_visorlab_SensorModule_nativetestWriteCmd(env, nullptr, 7);
  // ReportCmd(0) sends the single byte after report ID 0, which hidraw refuses.
  EXPECT_EQ(devices.SetFeatureFrames(kOvr), (std::vector<Bytes>{{0x05, 0x00}, {0x00}}));
  EXPECT_EQ(devices.OutputReports(kOvr), (std::vector<Bytes>{{0x07, 0x00}}));
  EXPECT_TRUE(HasLog(log, "ReportCmd() - write succeeded [261] buffer[0] = 0x5 ioctl"));
  EXPECT_TRUE(HasLog(log, "ReportCmd() - write failed [0] buffer[0] = 0x0  ioctl 22!  Invalid argument "));
  EXPECT_TRUE(HasLog(log, "testWriteCmd() - write succeeded [7] buffer[0] = 0x7 ioctl"));
}

TEST_F(VisorlabWorker, InvalidAndIncompleteCommandsSendNothing) {
  Boot();
  StartSensor();
  LogCapture log;
  Send(17);
  Send(20);
  ASSERT_TRUE(WaitForLog(log, "WriteCmd() - invalid cmd [20]"));
  Send(16);  // its data word never comes
  ASSERT_TRUE(WaitForLog(log, "VISORLAB Offset WriteCmd - missing data word"));
  Send(13);
  ASSERT_TRUE(WaitForLog(log, "VISORLAB NV WriteCmd - missing data words"));
  EXPECT_TRUE(HasLog(log, "WriteCmd() - invalid cmd [17]"));
  EXPECT_TRUE(devices.SetFeatureFrames(kOvr).empty());
  EXPECT_TRUE(devices.GetFeatureRequests(kOvr).empty());
}

TEST_F(VisorlabWorker, FloatArgumentsTruncateTowardZero) {
  Boot();
  StartSensor();
  LogCapture log;
  struct FloatCase {
    float value;
    const char* logged;
  };
  const FloatCase cases[] = {
      {300.7f, "SensorThread::SendCmd(99, 300)"},
      {-1.0f, "SensorThread::SendCmd(99, -1)"},
      {-0.9f, "SensorThread::SendCmd(99, 0)"},
      {__builtin_nanf(""), "SensorThread::SendCmd(99, 0)"},
      {3e9f, "SensorThread::SendCmd(99, 2147483647)"},
      {-3e9f, "SensorThread::SendCmd(99, -2147483648)"},
  };
  for (const FloatCase& c : cases) {
    log.Clear();
    SendIF(env, 99, c.value);
    EXPECT_TRUE(HasLog(log, c.logged)) << c.value;
  }
}

TEST_F(VisorlabWorker, QueueWordsFromJava) {
  Boot();
  StartSensor();
  LogCapture log;
  // A failing fetch shows the order the worker took the words in.
  SendIF(env, 99, -7.9f);
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeNVSendCmd(env, nullptr, 98, 97, 96);
  ASSERT_TRUE(WaitForLog(log, "WriteCmd() - invalid cmd [96]"));
  std::vector<std::string> invalid;
  for (const std::string& text : log.Texts("VISORLAB_log")) {
    if (text.rfind("WriteCmd() - invalid cmd", 0) == 0) invalid.push_back(text);
  }
  // -7 is no command word: the worker takes it as "none".
  const std::vector<std::string> order = {
      "WriteCmd() - invalid cmd [99]", "WriteCmd() - invalid cmd [98]",
      "WriteCmd() - invalid cmd [97]", "WriteCmd() - invalid cmd [96]"};
  EXPECT_EQ(invalid, order);
  EXPECT_TRUE(HasLog(log, "SensorThread::SendCmd(99, -7)"));
  EXPECT_TRUE(HasLog(log, "SensorThread::SendCmd(98, 97, 96)"));
  EXPECT_TRUE(HasLog(log, "SensorModule_nativeSendCmd [98]"));
}

}  // namespace
}  // namespace visorlab_test

namespace visorlab_test {
namespace {

// The magnetometer queue is made once per process, on the first worker's
// looper; a later worker thread has no looper and must still read it.
TEST_F(VisorlabWorker, MagnetometerAfterAWorkerRestart) {
  Boot();
  ASSERT_TRUE(vtx_test::MakeDirs("/data/sensors"));
  ASSERT_TRUE(vtx_test::WriteFile("/data/sensors/magnetic_field", "1 2 3\n"));
  Bytes report = BuildTrackerReport(SampleTracker());
  for (int round = 1; round <= 2; ++round) {
    StartSensor();
    Java_com_trivolt_android_app_visorlab_SensorModule_nativeUpdateData(env, nullptr, 1);
    ASSERT_TRUE(devices.InjectReport(kOvr, report));
    ASSERT_TRUE(jvm->WaitForCalls("onSensorDataReceived", round, kWaitMs));
    Destroy();
    ASSERT_TRUE(vtx_test::WriteFile("/data/sensors/magnetic_field", "1 2 3\n4 5 6\n"));
  }
  std::vector<JavaCall> calls = jvm->CallsOf("onSensorDataReceived");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[6], Numbers({1, 2, 3}));
  EXPECT_EQ(calls[1].args[6], Numbers({4, 5, 6}));
}

}  // namespace
}  // namespace visorlab_test
