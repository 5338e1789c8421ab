// Classification of a received report into its message type.
#ifndef VISORLAB_REPORT_FORMAT_H
#define VISORLAB_REPORT_FORMAT_H

#include <stdint.h>

enum MessageType {
  kMsgUnrecognised = -1,
  kMsgTrackerData = 0,
  kMsgMainVersion = 1,
  kMsgSensorCalData = 2,
  kMsgSensorCalCrossAxis = 3,
  kMsgTouchTest = 4,
  kMsgTouchFirmwareUpdate = 5,
  kMsgTouchDelta = 6,
  kMsgTouchABS = 7,
  kMsgMagsensor = 8,
  kMsgProximity = 9,
  kMsgSerialNumber = 10,
  kMsgNVRead = 14,
  kMsgBIST = 15,
  kMsgOffsetRead = 16,
  kMsgAccel = 19,
};

// The message type of the size bytes at buf, or kMsgUnrecognised. Only the
// bytes read are looked at: a reply too short for the fields its type is
// decoded from is unrecognised as well.
int CheckDataFormat(const uint8_t* buf, int size);

// The bytes a report of a message type must hold for its fields to be decoded
// (the tracker report is checked by Decode itself).
int ReportMinimumSize(int msgType, const uint8_t* buf, int size);

#endif
