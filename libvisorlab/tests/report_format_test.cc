// Report classification: every row of the reply table, its conditions, and reports too short for their fields.
#include "report_format.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"

namespace {

using vtx_test::LogCapture;
using vtx_test::LogLine;

// Feeds CheckDataFormat small reports made of a type, a length and a result byte, and checks the
// message class it returns and the lines it logs. A command can be named by byte 0 itself, or by
// byte 1 when byte 0 is 1; byte 0 of 1 with a 2 behind it is tracker data. The last test covers
// the size limits, with reports one byte too short and just long enough.
struct FormatCase {
  uint8_t type, len, result;
  int size;
  int expected;
};

// Each report is exactly size bytes long, so reading past it is an ASan error.
int Classify(const FormatCase& c) {
  std::vector<uint8_t> report(static_cast<size_t>(c.size), 0);
  // The size checks keep these writes inside reports of 0, 1 or 2 bytes.
  if (c.size > 0) report[0] = c.type;
  if (c.size > 1) report[1] = c.len;
  if (c.size > 2) report[2] = c.result;
  return CheckDataFormat(report.data(), c.size);
}

TEST(VisorlabFormat, ClassifiesEveryReply) {
  // The rows pair an accepted header with near misses. Type 0x22 needs length 16 and result 1, so
  // length 15 or result 0 fails; type 0x25 needs length 3 but also passes with result 0. From 0x26
  // on, the listed replies are accepted with length and result both zero, and 0x2A and 0x30 are
  // unknown.
  const FormatCase cases[] = {
      {0x01, 2, 0, 64, kMsgTrackerData},
      {0x01, 2, 9, 2, kMsgTrackerData},  // Decode judges the length of tracker data
      {0x01, 1, 0, 64, kMsgUnrecognised},
      {0x01, 3, 0, 64, kMsgUnrecognised},
      {0x01, 0x21, 1, 64, kMsgMainVersion},
      {0x01, 0x21, 0, 64, kMsgUnrecognised},
      {0x01, 0x22, 1, 64, kMsgSensorCalData},
      {0x01, 0x23, 1, 64, kMsgSensorCalCrossAxis},
      {0x01, 0x24, 1, 64, kMsgTouchTest},
      {0x01, 0x24, 2, 64, kMsgUnrecognised},
      {0x01, 0x25, 0, 64, kMsgTouchFirmwareUpdate},
      {0x01, 0x26, 1, 64, kMsgUnrecognised},
      {0x21, 0, 0, 64, kMsgMainVersion},
      {0x22, 16, 1, 64, kMsgSensorCalData},
      {0x22, 16, 0, 64, kMsgUnrecognised},
      {0x22, 15, 1, 64, kMsgUnrecognised},
      {0x23, 48, 1, 64, kMsgSensorCalCrossAxis},
      {0x23, 47, 1, 64, kMsgUnrecognised},
      {0x24, 9, 1, 64, kMsgTouchTest},
      {0x24, 9, 0, 64, kMsgUnrecognised},
      {0x25, 3, 0, 64, kMsgTouchFirmwareUpdate},
      {0x25, 4, 1, 64, kMsgUnrecognised},
      {0x26, 0, 0, 64, kMsgTouchDelta},
      {0x27, 0, 0, 64, kMsgTouchABS},
      {0x28, 0, 0, 64, kMsgMagsensor},
      {0x29, 0, 0, 64, kMsgProximity},
      {0x2A, 0, 0, 64, kMsgUnrecognised},
      {0x2B, 0, 0, 64, kMsgSerialNumber},
      {0x2C, 0, 0, 64, kMsgNVRead},
      {0x2D, 0, 0, 64, kMsgBIST},
      {0x2E, 0, 0, 64, kMsgOffsetRead},
      {0x2F, 0, 0, 64, kMsgAccel},
      {0x30, 0, 0, 64, kMsgUnrecognised},
      {0x00, 0, 0, 64, kMsgUnrecognised},
      {0xFF, 0xFF, 0xFF, 64, kMsgUnrecognised},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Classify(c), c.expected) << std::hex << "type " << int(c.type) << " len "
                                       << int(c.len) << " result " << int(c.result);
  }
}

TEST(VisorlabFormat, LogsTheHeaderAndTheMatch) {
  LogCapture log;
  // Tracker data logs nothing, so the first expected line belongs to the next call.
  Classify({0x01, 2, 0, 64, 0});
  // A command named in byte 1 gives a single line, without the header line that a type of its own
  // gets.
  Classify({0x01, 0x22, 1, 64, 0});
  Classify({0x22, 16, 1, 64, 0});
  Classify({0x25, 3, 0, 64, 0});
  // A type with unmet conditions logs its header and then the bracketed line; numbers are in hex,
  // so 0x22 appears as 22.
  Classify({0x22, 16, 0, 64, 0});
  // With type 1 there is no header line, just the bracketed one.
  Classify({0x01, 3, 0, 64, 0});
  // Sizes 1 and 0 are turned down before the type matters, so 0x2F is never named in the log.
  Classify({0x2F, 1, 0, 1, 0});
  Classify({0x2F, 1, 0, 0, 0});
  const std::vector<LogLine> expected = {
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - type 1 Cmd_Sensor_Cal_Data"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat : type : 22, len : 16, result = 1"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - Cmd_Sensor_Cal_Data"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat : type : 25, len : 3, result = 0"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - Cmd_Touch_Firmware_Update"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat : type : 22, len : 16, result = 0"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - type [22] len [16] res [0] "},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - type [1] len [3] res [0] "},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - invalid size [1]"},
      {ANDROID_LOG_DEBUG, "VISORLAB_log", "CheckDataFormat() - invalid size [0]"},
  };
  EXPECT_EQ(log.Lines(), expected);
}

// A reply with the smallest size that still holds its fields. The need is one past the last byte
// decoded: the version reply has its ten-character date at byte 44, so it needs 54.
struct ShortCase {
  uint8_t type, len, result, page;
  int need;  // the fewest bytes that classify
  int msgType;
};

TEST(VisorlabFormat, ReportsTooShortForTheirFieldsAreDropped) {
  // The need can depend on content. Page 1 of the touch replies takes all 64 bytes, where the
  // other pages listed take 42; a serial number reply with result 0 needs just its 3 header bytes,
  // against 44 with the text.
  const ShortCase cases[] = {
      {0x21, 0, 1, 0, 54, kMsgMainVersion},
      {0x01, 0x21, 1, 0, 54, kMsgMainVersion},
      {0x22, 16, 1, 0, 20, kMsgSensorCalData},
      {0x23, 48, 1, 0, 52, kMsgSensorCalCrossAxis},
      {0x24, 9, 1, 0, 9, kMsgTouchTest},
      {0x25, 3, 1, 0, 3, kMsgTouchFirmwareUpdate},
      {0x26, 0, 1, 1, 64, kMsgTouchDelta},
      {0x26, 0, 1, 2, 42, kMsgTouchDelta},
      {0x27, 0, 1, 1, 64, kMsgTouchABS},
      {0x27, 0, 1, 0, 42, kMsgTouchABS},
      {0x28, 0, 1, 0, 24, kMsgMagsensor},
      {0x29, 0, 1, 0, 8, kMsgProximity},
      {0x2B, 0, 1, 0, 44, kMsgSerialNumber},
      {0x2B, 0, 0, 0, 3, kMsgSerialNumber},
      {0x2C, 0, 1, 0, 48, kMsgNVRead},
      {0x2D, 0, 1, 0, 18, kMsgBIST},
      {0x2E, 0, 1, 0, 6, kMsgOffsetRead},
      {0x2F, 0, 1, 0, 10, kMsgAccel},
  };
  for (const ShortCase& c : cases) {
    // Both sides of the limit are tried: one byte short must be dropped, the exact size must
    // classify.
    for (int size : {c.need - 1, c.need}) {
      std::vector<uint8_t> report(static_cast<size_t>(size), 0);
      // The smallest need is 3, so the size is at least 2 and these two writes need no check.
      report[0] = c.type;
      report[1] = c.len;
      if (size > 2) report[2] = c.result;
      if (size > 3) report[3] = c.page;
      LogCapture log;
      int got = CheckDataFormat(report.data(), size);
      if (size < c.need) {
        EXPECT_EQ(got, kMsgUnrecognised) << std::hex << "type " << int(c.type) << " size " << size;
        std::vector<std::string> texts = log.Texts("VISORLAB_log");
        // back() on an empty vector is undefined, so the test must stop here if nothing was
        // logged.
        ASSERT_FALSE(texts.empty());
        char expected[96];
        // The type is printed in hex, the size and the need in decimal.
        snprintf(expected, sizeof expected,
                 "CheckDataFormat() - short report type [%x] size [%d] need [%d]", c.type, size,
                 c.need);
        // Just the last line is compared, because a header line may come before it.
        EXPECT_EQ(texts.back(), expected);
      } else {
        EXPECT_EQ(got, c.msgType) << std::hex << "type " << int(c.type) << " size " << size;
      }
    }
  }
}

}  // namespace
