// Feeds random reports of 0 to 64 bytes, each in a buffer of exactly its size,
// through classification, the tracker decoder and the decoder of the message
// type found, as the worker does.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "reply_decode.h"
#include "report_decode.h"
#include "report_format.h"
#include "touch_pages.h"

namespace {

// The decoders get no length, so the caller must first have checked that b holds the minimum size
// for msgType.
void DecodeReply(int msgType, const uint8_t* b) {
  switch (msgType) {
    case kMsgMainVersion: {
      VersionInfo info;
      DecodeVersionInfo(b, &info);
      for (const char* field : info.fields) {
        // Each version field must contain its terminator within its own size, or printing it would
        // run into the next one.
        if (memchr(field, '\0', kTextFieldSize) == nullptr) __builtin_trap();
      }
      break;
    }
    case kMsgSensorCalData: {
      CalData cal;
      DecodeCalData(b, &cal);
      break;
    }
    case kMsgSensorCalCrossAxis: {
      CrossAxis axis;
      DecodeCrossAxis(b, &axis);
      break;
    }
    case kMsgTouchTest: {
      TouchInfo info;
      DecodeTouchInfo(b, &info);
      break;
    }
    case kMsgTouchFirmwareUpdate:
      if (DecodeFirmUpdate(b) > 1) __builtin_trap();
      break;
    case kMsgTouchDelta:
    case kMsgTouchABS: {
      int16_t values[kTouchBufferSize] = {};
      DecodeTouchPage(b, values, "DeltaBuffer");
      break;
    }
    case kMsgMagsensor: {
      int16_t values[kTouchValues];
      DecodeMagsensor(b, values);
      break;
    }
    case kMsgProximity: {
      Proximity prox;
      DecodeProximity(b, &prox);
      break;
    }
    case kMsgSerialNumber: {
      // One char more than the serial number holds, for the terminator that the check below
      // demands whatever the report contains.
      char text[kSerialChars + 1];
      DecodeSerialNumber(b, text);
      if (text[kSerialChars] != '\0') __builtin_trap();
      break;
    }
    case kMsgNVRead: {
      uint8_t nv[kNVBytes];
      DecodeNV(b, nv);
      break;
    }
    case kMsgBIST: {
      BistResult bist;
      DecodeBIST(b, &bist);
      break;
    }
    case kMsgOffsetRead:
      // An offset is at most two bytes wide, so a larger value means it was put together wrongly.
      if (DecodeOffsetValue(b) > 0xFFFF) __builtin_trap();
      break;
    case kMsgAccel: {
      AccelValue accel;
      DecodeAccel(b, &accel);
      break;
    }
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer inputs are cut rather than refused, so their first bytes still get tested.
  if (size > static_cast<size_t>(kReportSize)) size = kReportSize;
  std::vector<uint8_t> report(data, data + size);
  int length = static_cast<int>(size);
  int msgType = CheckDataFormat(report.data(), length);
  if (msgType == kMsgTrackerData) {
    TrackerSensors ts;
    int result = Decode(&ts, report.data(), length);
    if (result != kDecodeOk && result != kDecodeShort && result != kDecodeWrongId) __builtin_trap();
    // The ID was already recognised, so length alone must decide: kDecodeOk exactly when the
    // report has at least kTrackerReportSize bytes. A long report that is refused traps as well as
    // a short one that is accepted.
    if ((result == kDecodeOk) != (length >= kTrackerReportSize)) __builtin_trap();
  } else if (msgType != kMsgUnrecognised) {
    // Classification must not name a type whose minimum size the report misses, because
    // DecodeReply relies on it and reads without a length.
    if (length < ReportMinimumSize(msgType, report.data(), length)) __builtin_trap();
    DecodeReply(msgType, report.data());
  }
  return 0;
}
