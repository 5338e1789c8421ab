// Report classification: the header's type, len and result against the table of replies.
#include "report_format.h"

#include "report_decode.h"
#include "visorlab_log.h"

namespace {

constexpr int kAnyLen = -1;
constexpr int kAnyResult = -1;

struct FormatRule {
  uint8_t type;
  int len;
  int result;
  int msgType;
  const char* message;  // logged on a match, or null
};

// First matching row wins.
const FormatRule kFormatRules[] = {
    {0x01, 2, kAnyResult, kMsgTrackerData, nullptr},
    {0x01, 0x21, 1, kMsgMainVersion, "CheckDataFormat() - type 1 Cmd_Main_Version"},
    {0x01, 0x22, 1, kMsgSensorCalData, "CheckDataFormat() - type 1 Cmd_Sensor_Cal_Data"},
    {0x01, 0x23, 1, kMsgSensorCalCrossAxis, "CheckDataFormat() - type 1 Cmd_Sensor_Cal_Cross_Axis"},
    {0x01, 0x24, 1, kMsgTouchTest, "CheckDataFormat() - type 1 Cmd_Touch_Test"},
    {0x01, 0x25, kAnyResult, kMsgTouchFirmwareUpdate,
     "CheckDataFormat() - type 1 Cmd_Touch_Firmware_Update"},
    {0x21, kAnyLen, kAnyResult, kMsgMainVersion, nullptr},
    {0x22, 16, 1, kMsgSensorCalData, "CheckDataFormat() - Cmd_Sensor_Cal_Data"},
    {0x23, 48, 1, kMsgSensorCalCrossAxis, "CheckDataFormat() - Cmd_Sensor_Cal_Cross_Axis"},
    {0x24, 9, 1, kMsgTouchTest, "CheckDataFormat() - Cmd_Touch_Test"},
    {0x25, 3, kAnyResult, kMsgTouchFirmwareUpdate, "CheckDataFormat() - Cmd_Touch_Firmware_Update"},
    {0x26, kAnyLen, kAnyResult, kMsgTouchDelta, nullptr},
    {0x27, kAnyLen, kAnyResult, kMsgTouchABS, nullptr},
    {0x28, kAnyLen, kAnyResult, kMsgMagsensor, nullptr},
    {0x29, kAnyLen, kAnyResult, kMsgProximity, nullptr},
    {0x2B, kAnyLen, kAnyResult, kMsgSerialNumber, nullptr},
    {0x2C, kAnyLen, kAnyResult, kMsgNVRead, nullptr},
    {0x2D, kAnyLen, kAnyResult, kMsgBIST, nullptr},
    {0x2E, kAnyLen, kAnyResult, kMsgOffsetRead, nullptr},
    {0x2F, kAnyLen, kAnyResult, kMsgAccel, nullptr},
};

// Bytes each reply is decoded from (one past its last field).
struct MinimumSize {
  int msgType;
  int size;
};

const MinimumSize kMinimumSizes[] = {
    {kMsgMainVersion, 54}, {kMsgSensorCalData, 20}, {kMsgSensorCalCrossAxis, 52},
    {kMsgTouchTest, 9},    {kMsgTouchFirmwareUpdate, 3}, {kMsgMagsensor, 24},
    {kMsgProximity, 8},    {kMsgNVRead, 48},        {kMsgBIST, 18},
    {kMsgOffsetRead, 6},   {kMsgAccel, 10},
};

constexpr int kTouchPageByte = 3;
constexpr int kTouchFirstPageSize = 64;   // 30 values from byte 4
constexpr int kTouchSecondPageSize = 42;  // 19 values from byte 4
constexpr int kSerialResultSize = 3;
constexpr int kSerialTextSize = 44;

bool Matches(const FormatRule& rule, uint8_t type, int len, int result) {
  return rule.type == type && (rule.len == kAnyLen || rule.len == len) &&
         (rule.result == kAnyResult || rule.result == result);
}

}  // namespace

int ReportMinimumSize(int msgType, const uint8_t* buf, int size) {
  switch (msgType) {
    case kMsgTrackerData:
      return 2;
    case kMsgTouchDelta:
    case kMsgTouchABS:
      if (size <= kTouchPageByte) return kTouchPageByte + 1;
      return buf[kTouchPageByte] == 1 ? kTouchFirstPageSize : kTouchSecondPageSize;
    case kMsgSerialNumber:
      // The text is only copied when the controller executed the command.
      if (size < kSerialResultSize) return kSerialResultSize;
      return buf[2] == 1 ? kSerialTextSize : kSerialResultSize;
    default:
      break;
  }
  for (const MinimumSize& entry : kMinimumSizes) {
    if (entry.msgType == msgType) return entry.size;
  }
  return kReportSize;
}

int CheckDataFormat(const uint8_t* buf, int size) {
  if (size <= 1) {
    ALOGD("CheckDataFormat() - invalid size [%d]", size);
    return kMsgUnrecognised;
  }
  uint8_t type = buf[0];
  int len = buf[1];
  int result = size > 2 ? buf[2] : 0;  // absent from a two-byte report
  if (type != 1) ALOGD("CheckDataFormat : type : %x, len : %d, result = %d", type, len, result);
  for (const FormatRule& rule : kFormatRules) {
    if (!Matches(rule, type, len, result)) continue;
    if (rule.message != nullptr) ALOGD("%s", rule.message);
    int need = ReportMinimumSize(rule.msgType, buf, size);
    if (size < need) {
      ALOGD("CheckDataFormat() - short report type [%x] size [%d] need [%d]", type, size, need);
      return kMsgUnrecognised;
    }
    return rule.msgType;
  }
  ALOGD("CheckDataFormat() - type [%x] len [%d] res [%d] ", type, len, result);
  return kMsgUnrecognised;
}
