// The numbered device commands: report IDs, exchanges and the frames sent.
#ifndef VISORLAB_HID_COMMANDS_H
#define VISORLAB_HID_COMMANDS_H

#include <stdint.h>

enum CommandExchange {
  kExchangeInvalid,
  kExchangeFetch,  // HIDIOCGFEATURE of the report ID
  kExchangeSend,   // HIDIOCSFEATURE of a frame
};

enum Command {
  Cmd_Main_Version = 1,
  Cmd_Sensor_Cal_Data = 2,
  Cmd_Sensor_Cal_Cross_Axis = 3,
  Cmd_Touch_Test = 4,
  Cmd_Touch_Firmware_Update = 5,
  Cmd_Touch_Delta = 6,
  Cmd_Touch_ABS = 7,
  Cmd_Magsensor = 8,
  Cmd_Proximity = 9,
  Cmd_Serial_Number = 10,
  Cmd_Feature_On = 11,
  Cmd_Feature_Off = 12,
  Cmd_NV_Write = 13,
  Cmd_NV_Read = 14,
  Cmd_BIST = 15,
  Cmd_Offset_Write = 16,
  Cmd_Offset_Read = 18,
  Cmd_Accel = 19,
};

constexpr uint8_t kFeatureReportId = 0x2A;
constexpr uint8_t kNVReportId = 0x2C;
constexpr uint8_t kOffsetReportId = 0x2E;
constexpr int kNVFrameSize = 6;
constexpr int kOffsetFrameSize = 7;
constexpr int kOffsetReset = -1;

struct CommandInfo {
  CommandExchange exchange;
  uint8_t reportId;
  int frameSize;  // bytes sent, for kExchangeSend
};

// The exchange of a command number; kExchangeInvalid for unknown numbers.
CommandInfo LookupCommand(int cmd);

// Writes the frame of a send command (11 or 12) into buf.
void BuildFeatureFrame(int cmd, uint8_t* buf);
// 2C 02 01 00 d1 d2 with the low bytes of the two data words.
void BuildNVWriteFrame(int d1, int d2, uint8_t* buf);
// 2E 03 01 00 lo hi reset; value -1 asks for a reset.
void BuildOffsetWriteFrame(int value, uint8_t* buf);

#endif
