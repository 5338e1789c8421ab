// Every reply type, fetched or read as an input report, and the exact Java
// arguments it produces.

#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "files.h"
#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

class SensorRepliesTest : public VisorJvmTest {
 protected:
  void SetUp() override {
    VisorJvmTest::SetUp();
    if (!HasFatalFailure()) StartSensor();
  }

  // A reply known to give exactly one callback: the input reports injected
  // before it have been handled when this line arrives (a step takes a
  // command before it reads input, so the fence waits for them to be read).
  std::string Fence() {
    EXPECT_TRUE(devices_.WaitForDrained(kSensorNode, kLimitMs));
    return Fetch(18, {0x2E, 0x03, 0x01, 0x00, 0x39, 0x30});
  }
};

constexpr char kFenceLine[] = "onSensorOffsetValueReceived 12345";

Bytes VersionReply(uint8_t id, uint8_t len, uint8_t tsp, uint8_t parts) {
  Bytes r = Report64({id, len, 0x01, 5, tsp, parts, 0x40, 0x07});
  PutText(&r, 9, "SW1.02.003ab");
  PutText(&r, 22, "3-ABCDEF");
  PutText(&r, 31, "UN0123456789");
  PutText(&r, 44, "2026-12-18");
  r[21] = r[30] = r[43] = 'x';  // between the fields: never part of a text
  return r;
}

Bytes CalReply() {
  Bytes r = Report64({0x22, 16, 1});
  const Bytes first = Pack21(-1, 1048575, -1048576);
  const Bytes second = Pack21(7, -300, 0);
  memcpy(&r[4], first.data(), 8);
  memcpy(&r[12], second.data(), 8);
  return r;
}

Bytes CrossAxisReply() {
  Bytes r = Report64({0x23, 48, 1});
  const double a[3] = {1.5, -2.25, 0.001};
  const double b[3] = {0.1, 100.0, -0.0};
  for (int i = 0; i < 3; ++i) {
    PutLeDouble(&r, 4 + 8 * i, a[i]);
    PutLeDouble(&r, 28 + 8 * i, b[i]);
  }
  return r;
}

Bytes MagsensorReply() {
  return Report64({0x28, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xF7, 0x12, 0x34, 0xFF, 0xFE, 0x00, 0x80, 0x99,
                   0x7F, 0xFF, 0x80, 0x00, 0x01, 0x02, 0x55});
}

Bytes SerialReply(uint8_t result, const std::string& text) {
  Bytes r = Report64({0x2B, 40, result});
  PutText(&r, 4, text);
  return r;
}

Bytes NvReply() {
  Bytes r = Report64({0x2C, 0x2A, 1, 0, 'q', 'q'});
  PutText(&r, 6, "AB-9 z0\x7f");
  r[14] = 0xC3;
  r[47] = 'Y';
  r[48] = 'Z';  // beyond the 42 bytes
  return r;
}

Bytes BistReply() {
  Bytes r = Report64({0x2D, 0, 0, 0, 3});
  PutLe32(&r, 6, 0x12345678);
  PutLe32(&r, 10, 0xFFFFFFFF);
  PutLe32(&r, 14, 0x80000000);
  return r;
}

Bytes AccelReply() {
  Bytes r = Report64({0x2F, 6, 1, 0});
  PutLe16(&r, 4, 0xFFFF);
  PutLe16(&r, 6, 0x1234);
  PutLe16(&r, 8, 0x8000);
  return r;
}

std::string NvLine() {
  // A, B, F (hyphen), 9, F (space), z, 0, F (DEL), F (0xC3), then 0 -> F ... , Y
  std::vector<int> nv = {65, 66, 70, 57, 70, 122, 48, 70, 70};
  while (nv.size() < 41) nv.push_back(70);
  nv.push_back(89);
  std::string s = "onSensorNVReceived [";
  for (size_t i = 0; i < nv.size(); ++i) s += (i ? ", " : "") + std::to_string(nv[i]);
  return s + "]";
}

std::string MagLine() {
  std::string s = "onSensorMagsensorReceived [1, 2, 3, 4, 5, 6, 247, 4660, -2, 128, 153, 32767, -32768, 258";
  for (int i = 14; i < 49; ++i) s += ", 0";
  return s + "]";
}

struct ReplyCase {
  const char* what;
  int cmd;  // fetched with this command; 0: read as an input report
  std::function<Bytes()> reply;
  std::string line;
};

const std::vector<ReplyCase>& ReplyCases() {
  static const std::vector<ReplyCase> cases = {
      {"version", 1, [] { return VersionReply(0x21, 0x30, 0x12, 0x13); },
       "onSensorVerInfoReceived [\"0x12\", \"0x13\", \"0x40\", \"Q804_Me_0x7\", \"SW1.02.003ab\", "
       "\"3-ABCDEF\", \"UN0123456789\", \"2026-12-18\"] 1"},
      {"version as input, no update", 0, [] { return VersionReply(0x01, 0x21, 0x2C, 0x2C); },
       "onSensorVerInfoReceived [\"0x2c\", \"0x2c\", \"0x40\", \"Q804_Me_0x7\", \"SW1.02.003ab\", "
       "\"3-ABCDEF\", \"UN0123456789\", \"2026-12-18\"] 0"},
      {"version texts end at a NUL", 1,
       [] {
         Bytes r = VersionReply(0x21, 0x30, 0x12, 0x12);
         r[12] = 0;  // "SW1" ...
         r[44] = 0;  // an empty date
         return r;
       },
       "onSensorVerInfoReceived [\"0x12\", \"0x12\", \"0x40\", \"Q804_Me_0x7\", \"SW1\", "
       "\"3-ABCDEF\", \"UN0123456789\", \"\"] 0"},
      {"cal data", 2, CalReply,
       "onSensorCalDataReceived [7.0, -300.0, 0.0] [-1.0, 1048575.0, -1048576.0]"},
      {"cal data as type 1", 0, [] { Bytes r = CalReply(); r[0] = 1; r[1] = 0x22; return r; },
       "onSensorCalDataReceived [7.0, -300.0, 0.0] [-1.0, 1048575.0, -1048576.0]"},
      {"cross axis", 3, CrossAxisReply,
       "onSensorCalCrossAxisReceived [0.1, 100.0, -0.0] [1.5, -2.25, 0.001]"},
      {"touch test", 4, [] { return Report64({0x24, 9, 1, 0xAB, 1, 2, 0xFE, 4, 5, 6}); },
       "onSensorTouchInfoReceived 171 [1, 2, 254, 4, 5]"},
      {"firmware update done", 5, [] { return Report64({0x25, 3, 1}); },
       "onSensorFirmUpdateReceived 1"},
      {"firmware update failed", 5, [] { return Report64({0x25, 3, 0}); },
       "onSensorFirmUpdateReceived 0"},
      {"firmware update as type 1", 0, [] { return Report64({0x01, 0x25, 7}); },
       "onSensorFirmUpdateReceived 0"},
      {"magnetic sensor", 8, MagsensorReply, MagLine()},
      {"proximity", 9, [] { return Report64({0x29, 0, 0, 0, 200, 10, 0xFF, 0xFE}); },
       "onSensorProximityReceived 200 10 -2"},
      {"serial number", 10, [] { return SerialReply(1, "VSR-2026-000123"); },
       "onSerialNumberReceived \"VSR-2026-000123\""},
      {"serial number of 40 characters", 10,
       [] { return SerialReply(1, std::string(40, 'S') + "TAIL"); },
       "onSerialNumberReceived \"" + std::string(40, 'S') + "\""},
      {"serial number bytes beyond ASCII, one character each", 10,
       [] { return SerialReply(1, "A\xff" "B\xe9\x80"); },
       "onSerialNumberReceived \"A\\u00ffB\\u00e9\\u0080\""},
      {"serial number not read", 10, [] { return SerialReply(0, "VSR-2026-000123"); },
       "onSerialNumberReceived \"\""},
      {"NV read", 14, NvReply, NvLine()},
      {"BIST", 15, BistReply, "onBISTReceived 3 305419896 -1 -2147483648"},
      {"offset read", 18, [] { return Report64({0x2E, 3, 1, 0, 0x2C, 0x01}); },
       "onSensorOffsetValueReceived 300"},
      {"accelerometer", 19, AccelReply, "onSensorAccelValueReceived -1 4660 -32768"},
  };
  return cases;
}

TEST_F(SensorRepliesTest, EachReplyGivesItsCallback) {
  for (const ReplyCase& c : ReplyCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line, c.cmd != 0 ? Fetch(c.cmd, c.reply()) : Receive(c.reply()));
  }
  EXPECT_EQ(0, PendingEvents());
}

struct DroppedCase {
  const char* what;
  Bytes report;
  const char* logged;  // "" when any message will do
};

const DroppedCase kDropped[] = {
    {"cal data not executed", Report64({0x22, 16, 0}),
     "CheckDataFormat() - type [22] len [16] res [0] "},
    {"cross axis of the wrong length", Report64({0x23, 47, 1}),
     "CheckDataFormat() - type [23] len [47] res [1] "},
    {"tracker with one sample", Report64({0x01, 1, 0}),
     "CheckDataFormat() - type [1] len [1] res [0] "},
    {"tracker with three samples", Report64({0x01, 3, 9}),
     "CheckDataFormat() - type [1] len [3] res [9] "},
    {"unknown report", Report64({0x30, 1, 1}), "CheckDataFormat() - type [30] len [1] res [1] "},
    {"one byte", {0x21}, "CheckDataFormat() - invalid size [1]"},
    {"BIST cut short", {0x2D, 0, 0, 0, 3, 0, 1, 2, 3, 4},
     "CheckDataFormat() - short report type [2d] size [10] need [18]"},
    {"version cut short", Bytes(40, 0x21), "CheckDataFormat() - short report type [21] size [40] need [54]"},
    {"second touch page cut short", {0x26, 0, 1, 2, 0x12, 0x34},
     "CheckDataFormat() - short report type [26] size [6] need [42]"},
};

TEST_F(SensorRepliesTest, UnrecognisedReportsAreDropped) {
  for (const DroppedCase& c : kDropped) {
    SCOPED_TRACE(c.what);
    devices_.InjectReport(kSensorNode, c.report);
    EXPECT_EQ(kFenceLine, Fence());
    EXPECT_TRUE(Logged(c.logged));
  }
}

// Tracker reports: two samples forwarded, unchanged counts as floats.
TrackerReport SampleTracker() {
  TrackerReport t;
  t.sample_count = 2;
  t.timestamp = 0xBEEF;
  t.last_command = 7;
  t.temperature = -3;
  const int32_t accel[3][3] = {{-1, 1048575, -1048576}, {5, 6, 7}, {11, 12, 13}};
  const int32_t gyro[3][3] = {{100, -100, 0}, {-8, 9, -10}, {14, 15, 16}};
  memcpy(t.accel, accel, sizeof(accel));
  memcpy(t.gyro, gyro, sizeof(gyro));
  t.mag[0] = 1;
  t.mag[1] = -2;
  t.mag[2] = 3;
  return t;
}

const char kTrackerLine[] =
    "onSensorDataReceived 2 48879 -3 [100.0, -100.0, 0.0, -8.0, 9.0, -10.0] "
    "[-1.0, 1048575.0, -1048576.0, 5.0, 6.0, 7.0] [0.0, 0.0, 0.0] [0.0, 0.0, 0.0]";

TEST_F(SensorRepliesTest, TrackerReportsReachJavaOnlyWhileEnabled) {
  const Bytes report = EncodeTracker(SampleTracker());
  devices_.InjectReport(kSensorNode, report);  // the initial state: not forwarded
  EXPECT_EQ(kFenceLine, Fence());
  NativeUpdateData(5);
  EXPECT_EQ(kTrackerLine, Receive(report));
  NativeUpdateData(0);
  devices_.InjectReport(kSensorNode, report);
  EXPECT_EQ(kFenceLine, Fence());
}

TEST_F(SensorRepliesTest, TrackerCarriesThePhonesMagneticField) {
  ASSERT_TRUE(vtx_test::WriteFile("/data/sensors/magnetic_field", "12.5 -3.25 40\n"));
  NativeUpdateData(1);
  std::string want = kTrackerLine;
  want.replace(want.rfind('['), std::string::npos, "[12.5, -3.25, 40.0]");
  EXPECT_EQ(want, Receive(EncodeTracker(SampleTracker())));
}

TEST_F(SensorRepliesTest, ShortTrackerReportIsDropped) {
  NativeUpdateData(1);
  Bytes report = EncodeTracker(SampleTracker());
  report.resize(61);
  devices_.InjectReport(kSensorNode, report);
  EXPECT_EQ(kFenceLine, Fence());
  EXPECT_TRUE(Logged("Decode() - size error"));
  EXPECT_TRUE(Logged("DecodeSensorData() - invalid type"));
  report.resize(62);  // the shortest that holds every field
  EXPECT_EQ(kTrackerLine, Receive(report));
}

// Touch pages: values k * 1000 - 20000, big-endian, 30 on the first page
// and 19 on the second.
Bytes TouchPage(uint8_t id, int page) {
  Bytes r = Report64({id, 0, 1, static_cast<uint8_t>(page)});
  const int first = page == 1 ? 0 : 30;
  const int count = page == 1 ? 30 : 19;
  for (int k = 0; k < count; ++k) {
    const uint16_t v = static_cast<uint16_t>((first + k) * 1000 - 20000);
    r[4 + 2 * k] = static_cast<uint8_t>(v >> 8);
    r[5 + 2 * k] = static_cast<uint8_t>(v);
  }
  return r;
}

std::string TouchLine(const char* method) {
  std::string s = std::string(method) + " [";
  for (int k = 0; k < 49; ++k) s += (k ? ", " : "") + std::to_string(k * 1000 - 20000);
  return s + "]";
}

TEST_F(SensorRepliesTest, TouchPagesAreFetchedTogether) {
  for (uint8_t id : {0x26, 0x27}) {
    SCOPED_TRACE(id);
    devices_.QueueFeatureReply(kSensorNode, TouchPage(id, 1));
    devices_.QueueFeatureReply(kSensorNode, TouchPage(id, 2));
    NativeSendCmd(id - 0x20);
    EXPECT_EQ(TouchLine(id == 0x26 ? "onSensorDeltaReceive" : "onSensorABSReceive"), NextEvent());
  }
  EXPECT_EQ(4u, devices_.GetFeatureRequests(kSensorNode).size());
}

TEST_F(SensorRepliesTest, RepeatedFirstPagesRepeatTheExchange) {
  Bytes stale = TouchPage(0x26, 1);
  for (size_t i = 4; i < 64; ++i) stale[i] = 0x7F;
  devices_.QueueFeatureReply(kSensorNode, stale);
  devices_.QueueFeatureReply(kSensorNode, stale);
  devices_.QueueFeatureReply(kSensorNode, TouchPage(0x26, 1));  // the newest first page counts
  devices_.QueueFeatureReply(kSensorNode, TouchPage(0x26, 2));
  NativeSendCmd(6);
  EXPECT_EQ(TouchLine("onSensorDeltaReceive"), NextEvent());
  EXPECT_EQ(kFenceLine, Fence());
  EXPECT_EQ(5u, devices_.GetFeatureRequests(kSensorNode).size());
}

TEST_F(SensorRepliesTest, FirstTouchPageWaitsForItsSecond) {
  for (uint8_t id : {0x26, 0x27}) {
    SCOPED_TRACE(id);
    // The first page re-queues its command, whose fetch finds no reply.
    devices_.InjectReport(kSensorNode, TouchPage(id, 1));
    EXPECT_EQ(kFenceLine, Fence());
    // An unrelated reply in between leaves the waiting page alone.
    EXPECT_EQ("onSensorFirmUpdateReceived 1", Fetch(5, Report64({0x25, 3, 1})));
    EXPECT_EQ(TouchLine(id == 0x26 ? "onSensorDeltaReceive" : "onSensorABSReceive"),
              Receive(TouchPage(id, 2)));
  }
}

TEST_F(SensorRepliesTest, OffsetWriteComparesTheReadBack) {
  devices_.QueueFeatureReply(kSensorNode, Report64({0x2E, 3, 1, 0, 0x2C, 0x01}));
  NativeSendCmdIF(16, 300.0f);
  EXPECT_EQ((std::vector<std::string>{"onSensorOffsetReceived 1", "onSensorOffsetValueReceived 300"}),
            NextEvents(2));
  devices_.QueueFeatureReply(kSensorNode, Report64({0x2E, 3, 1, 0, 0x2D, 0x01}));
  NativeSendCmdIF(16, 300.0f);
  EXPECT_EQ((std::vector<std::string>{"onSensorOffsetReceived 0", "onSensorOffsetValueReceived 301"}),
            NextEvents(2));
  NativeSendCmdIF(16, -1.0f);  // a reset: nothing to read back
  EXPECT_EQ("onSensorOffsetValueReceived -1", NextEvent());
  EXPECT_EQ(2u, devices_.GetFeatureRequests(kSensorNode).size());
}

// The read-back fails: the buffer still holds the frame just sent, whose
// bytes 4 and 5 are the value itself. That is a mismatch, not a match.
TEST_F(SensorRepliesTest, FailedOffsetReadBackIsAMismatch) {
  devices_.QueueFeatureError(kSensorNode, ETIMEDOUT);
  NativeSendCmdIF(16, 300.0f);
  // Both calls, as on success: a Java state machine waits for the second.
  EXPECT_EQ("onSensorOffsetReceived 0", NextEvent());
  EXPECT_EQ("onSensorOffsetValueReceived 0", NextEvent());
  EXPECT_EQ(kFenceLine, Fence());
  NativeSendCmdIF(16, 300.0f);  // and with no reply at all (EPIPE)
  EXPECT_EQ("onSensorOffsetReceived 0", NextEvent());
  EXPECT_EQ("onSensorOffsetValueReceived 0", NextEvent());
  EXPECT_EQ(kFenceLine, Fence());
}

// A callback that throws leaves no exception pending for the worker's next
// call into Java (which -Xcheck:jni would report).
TEST_F(SensorRepliesTest, ThrowingCallbackDoesNotStopTheWorker) {
  CallStaticVoid(kSensorModule, "failIn", "(Ljava/lang/String;)V",
                 Env()->NewStringUTF("onSensorProximityReceived"));
  EXPECT_EQ("onSensorProximityReceived 1 2 772", Fetch(9, {0x29, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(kFenceLine, Fence());
  EXPECT_EQ("onSensorProximityReceived 5 6 -1", Fetch(9, {0x29, 0, 0, 0, 5, 6, 0xFF, 0xFF}));
  EXPECT_EQ(kFenceLine, Fence());
  EXPECT_TRUE(Logged("CallJavaStatic() - the callback threw an exception"));
}

}  // namespace
}  // namespace visorlab_test
