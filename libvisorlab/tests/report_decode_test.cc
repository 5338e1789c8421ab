// The byte-level decoders and the tracker report, exact bytes in, exact values out.
#include "report_decode.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <vector>

#include "log_capture.h"
#include "tracker_report.h"

namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;

// Checks decoding from the bottom up: single little-endian fields, then the packed 21-bit triples,
// then whole tracker reports, and last the reports that must be refused. Decode returns a status
// that tells a short report from a wrong ID, while DecodeSensorData reduces the outcome to 1 or 0
// and logs a line of its own on failure. The log is therefore compared as well as the return
// values.
TEST(VisorlabDecode, LittleEndianFields) {
  // Some bytes are read twice on purpose: FE FF is 0xFFFE unsigned and -2 signed.
  const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x00, 0x80};
  EXPECT_EQ(DecodeUInt16(bytes), 0x1234);
  EXPECT_EQ(DecodeUInt16(bytes + 2), 0xFFFE);
  EXPECT_EQ(DecodeSInt16(bytes + 2), -2);
  EXPECT_EQ(DecodeShort(bytes + 4), -32768);
  EXPECT_EQ(DecodeSInt16(bytes), 0x1234);
  // The top bit is set, so a signed result would show up as a wrong value.
  const uint8_t word[] = {0x78, 0x56, 0x34, 0x92};
  EXPECT_EQ(DecodeUInt32(word), 0x92345678u);
  const uint8_t one[] = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
  EXPECT_EQ(DecodeFloat(one), 1.0f);
  const uint8_t minus[] = {0x00, 0x00, 0x20, 0xC1};  // -10.0f
  EXPECT_EQ(DecodeFloat(minus), -10.0f);
  const uint8_t half[] = {0, 0, 0, 0, 0, 0, 0xE0, 0xBF};  // -0.5
  EXPECT_EQ(DecodeDouble(half), -0.5);
}

// Bytes written by hand with the triple they hold, so the unpacking is checked without relying on
// PackTriple.
struct PackedCase {
  uint8_t bytes[8];
  int32_t x, y, z;
};

TEST(VisorlabDecode, UnpackSensorTwentyOneBitTriples) {
  // In the second row, 0x04 in byte 2 is bit 42, the sign bit of y, which gives -1048576; 0x02 in
  // the last byte is bit 1, the lowest bit of z, which gives 1.
  const PackedCase cases[] = {
      {{0xFF, 0xFF, 0xF8, 0, 0, 0, 0, 0}, -1, 0, 0},
      {{0x00, 0x00, 0x04, 0, 0, 0, 0, 0x02}, 0, -1048576, 1},
      {{0x7F, 0xFF, 0xF8, 0, 0, 0, 0, 0}, 1048575, 0, 0},
      {{0x80, 0x00, 0x00, 0, 0, 0, 0, 0}, -1048576, 0, 0},
      {{0, 0, 0, 0, 0, 0x20, 0, 0}, 0, 0, -1048576},
      {{0, 0, 0, 0, 0, 0x3F, 0xFF, 0xFE}, 0, 0, -1},
      {{0, 0, 0, 0, 0, 0x3F, 0xFF, 0xFF}, 0, 0, -1},  // bit 0 is not part of z
      {{0, 0, 0x03, 0xFF, 0xFF, 0xC0, 0, 0}, 0, 1048575, 0},
      {{0x00, 0x01, 0x47, 0xFF, 0xFF, 0xDF, 0xFF, 0xFE}, 40, -1, 1048575},
  };
  for (const PackedCase& c : cases) {
    // No row expects 7, so an output that was never written cannot pass as a zero.
    int32_t x = 7, y = 7, z = 7;
    UnpackSensor(c.bytes, &x, &y, &z);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
  }
}

TEST(VisorlabDecode, UnpackSensorRoundTripsPackedValues) {
  // Nine values in each position make 729 triples. They include both ends of the range and mixed
  // signs, so a bit leaking into a neighbouring field would be noticed.
  const int32_t values[] = {0, 1, -1, 1048575, -1048576, 12345, -54321, 700000, -700000};
  for (int32_t x : values) {
    for (int32_t y : values) {
      for (int32_t z : values) {
        uint8_t bytes[8];
        visorlab_test::PackTriple(x, y, z, bytes);
        int32_t gotX, gotY, gotZ;
        UnpackSensor(bytes, &gotX, &gotY, &gotZ);
        // ASSERT ends the test at the first wrong triple rather than reporting hundreds.
        ASSERT_EQ(gotX, x);
        ASSERT_EQ(gotY, y);
        ASSERT_EQ(gotZ, z);
      }
    }
  }
}

TEST(VisorlabDecode, TrackerReportFields) {
  visorlab_test::TrackerFixture fixture = visorlab_test::SampleTracker();
  std::vector<uint8_t> report = visorlab_test::BuildTrackerReport(fixture);
  TrackerSensors ts;
  ASSERT_EQ(Decode(&ts, report.data(), static_cast<int>(report.size())), kDecodeOk);
  EXPECT_EQ(ts.SampleCount, 2);
  EXPECT_EQ(ts.Timestamp, 0xBEEF);
  EXPECT_EQ(ts.LastCommandID, 0x0102);
  EXPECT_EQ(ts.Temperature, -300);
  // The sample count is 2, so just the first two samples are compared with the fixture.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ts.Samples[i].AccelX, fixture.accel[i][0]);
    EXPECT_EQ(ts.Samples[i].AccelY, fixture.accel[i][1]);
    EXPECT_EQ(ts.Samples[i].AccelZ, fixture.accel[i][2]);
    EXPECT_EQ(ts.Samples[i].GyroX, fixture.gyro[i][0]);
    EXPECT_EQ(ts.Samples[i].GyroY, fixture.gyro[i][1]);
    EXPECT_EQ(ts.Samples[i].GyroZ, fixture.gyro[i][2]);
  }
  // Beyond the sample count nothing is decoded.
  EXPECT_EQ(ts.Samples[2].AccelX, 0);
  EXPECT_EQ(ts.Samples[2].GyroZ, 0);
  // The magnetometer values are signed 16-bit numbers; -32768 and 0x7FFF are the ends of their
  // range.
  EXPECT_EQ(ts.MagX, -1);
  EXPECT_EQ(ts.MagY, 0x7FFF);
  EXPECT_EQ(ts.MagZ, -32768);
}

TEST(VisorlabDecode, TrackerSampleCountLimitsTheSamples) {
  visorlab_test::TrackerFixture fixture = visorlab_test::SampleTracker();
  std::vector<uint8_t> report = visorlab_test::BuildTrackerReport(fixture);
  struct CountCase {
    uint8_t count;
    int decoded;
  };
  // SampleCount keeps the raw byte, but decoding stops at the three samples a report can hold: 200
  // is reported as 200 and yields three.
  const CountCase cases[] = {{0, 0}, {1, 1}, {3, 3}, {200, 3}};
  for (const CountCase& c : cases) {
    // The samples in the report stay the same, so this byte alone decides how many are decoded.
    report[1] = c.count;
    // A fresh object each round keeps values of an earlier count from standing in for the expected
    // zeros.
    TrackerSensors ts;
    ASSERT_EQ(Decode(&ts, report.data(), static_cast<int>(report.size())), kDecodeOk);
    EXPECT_EQ(ts.SampleCount, c.count);
    for (int i = 0; i < kTrackerSamples; ++i) {
      int32_t expect = i < c.decoded ? fixture.accel[i][0] : 0;
      EXPECT_EQ(ts.Samples[i].AccelX, expect) << "count " << int(c.count) << " sample " << i;
    }
  }
}

TEST(VisorlabDecode, ShortAndForeignReportsAreRefused) {
  std::vector<uint8_t> report = visorlab_test::BuildTrackerReport(visorlab_test::SampleTracker());
  LogCapture log;
  TrackerSensors ts;
  // Exactly the bytes read: a 61-byte report must not be read at byte 61.
  std::vector<uint8_t> shortReport(report.begin(), report.begin() + 61);
  EXPECT_EQ(Decode(&ts, shortReport.data(), 61), kDecodeShort);
  // The buffer is full length here; the size passed in is what gets the report refused.
  EXPECT_EQ(Decode(&ts, report.data(), 0), kDecodeShort);
  EXPECT_EQ(DecodeSensorData(&ts, shortReport.data(), 61), 0);
  report[0] = 2;
  // 62 bytes are just enough, since the magnetometer ends at byte 61, so the refusal now comes
  // from the ID.
  EXPECT_EQ(Decode(&ts, report.data(), 62), kDecodeWrongId);
  EXPECT_EQ(DecodeSensorData(&ts, report.data(), 64), 0);
  report[0] = 1;
  // The shortest valid report succeeds and adds nothing to the log.
  EXPECT_EQ(DecodeSensorData(&ts, report.data(), 62), 1);
  // A failed Decode logs one line; through DecodeSensorData a second follows, which says "invalid
  // type" even when the size was at fault. Five failing calls thus give seven lines.
  const std::vector<LogLine> expected = {
      {ANDROID_LOG_INFO, "VISORLAB_log", "Decode() - size error"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "Decode() - size error"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "Decode() - size error"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "DecodeSensorData() - invalid type"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "Decode() - unknown type"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "Decode() - unknown type"},
      {ANDROID_LOG_INFO, "VISORLAB_log", "DecodeSensorData() - invalid type"},
  };
  EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
