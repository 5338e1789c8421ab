// The command table and the frames of the send commands.
#include "hid_commands.h"

namespace {

struct CommandRow {
  int cmd;
  CommandInfo info;
};

// Fetch rows have frame size 0 because they send no frame built here; send rows give the exact
// byte count their builder fills.
const CommandRow kCommands[] = {
    {Cmd_Main_Version, {kExchangeFetch, 0x21, 0}},
    {Cmd_Sensor_Cal_Data, {kExchangeFetch, 0x22, 0}},
    {Cmd_Sensor_Cal_Cross_Axis, {kExchangeFetch, 0x23, 0}},
    {Cmd_Touch_Test, {kExchangeFetch, 0x24, 0}},
    {Cmd_Touch_Firmware_Update, {kExchangeFetch, 0x25, 0}},
    {Cmd_Touch_Delta, {kExchangeFetch, 0x26, 0}},
    {Cmd_Touch_ABS, {kExchangeFetch, 0x27, 0}},
    {Cmd_Magsensor, {kExchangeFetch, 0x28, 0}},
    {Cmd_Proximity, {kExchangeFetch, 0x29, 0}},
    {Cmd_Serial_Number, {kExchangeFetch, 0x2B, 0}},
    {Cmd_Feature_On, {kExchangeSend, kFeatureReportId, 5}},
    {Cmd_Feature_Off, {kExchangeSend, kFeatureReportId, 5}},
    {Cmd_NV_Write, {kExchangeSend, kNVReportId, kNVFrameSize}},
    {Cmd_NV_Read, {kExchangeFetch, kNVReportId, 0}},
    {Cmd_BIST, {kExchangeFetch, 0x2D, 0}},
    // The offset frame is sent by the worker itself; what reaches the
    // command table is its read-back.
    {Cmd_Offset_Write, {kExchangeFetch, kOffsetReportId, 0}},
    {Cmd_Offset_Read, {kExchangeFetch, kOffsetReportId, 0}},
    {Cmd_Accel, {kExchangeFetch, 0x2F, 0}},
};

}  // namespace

CommandInfo LookupCommand(int cmd) {
  for (const CommandRow& row : kCommands) {
    if (row.cmd == cmd) return row.info;
  }
  // Number 17, for example, has no row and ends here.
  return CommandInfo{kExchangeInvalid, 0, 0};
}

// buf needs room for 5 bytes. Command 11 gives 2A 02 00 01 01; any other number gives the off
// frame, 2A 02 00 00 00.
void BuildFeatureFrame(int cmd, uint8_t* buf) {
  uint8_t on = cmd == Cmd_Feature_On ? 1 : 0;
  buf[0] = kFeatureReportId;
  buf[1] = 0x02;
  buf[2] = 0x00;
  buf[3] = on;
  buf[4] = on;
}

void BuildNVWriteFrame(int d1, int d2, uint8_t* buf) {
  buf[0] = kNVReportId;
  buf[1] = 0x02;
  buf[2] = 0x01;
  buf[3] = 0x00;
  // Higher bits are dropped: 0x1FF is sent as FF.
  buf[4] = static_cast<uint8_t>(d1 & 0xFF);
  buf[5] = static_cast<uint8_t>(d2 & 0xFF);
}

// buf needs kOffsetFrameSize bytes. The value goes low byte first, so 0x1234 ends the frame with
// 34 12 00. A reset ends it with 00 00 01; without that case, -1 would go out as the ordinary
// offset FF FF.
void BuildOffsetWriteFrame(int value, uint8_t* buf) {
  bool reset = value == kOffsetReset;
  buf[0] = kOffsetReportId;
  buf[1] = 0x03;
  buf[2] = 0x01;
  buf[3] = 0x00;
  buf[4] = reset ? 0 : static_cast<uint8_t>(value & 0xFF);
  buf[5] = reset ? 0 : static_cast<uint8_t>((value >> 8) & 0xFF);
  buf[6] = reset ? 1 : 0;
}
