// The command table and the exact bytes of every frame sent.
#include "hid_commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares LookupCommand with a table of command numbers, then checks the bytes that the three
// frame builders write. Numbers expected to be invalid, among them 0, 17, 20 and -1, pair
// kExchangeInvalid with report id 0. The frame cases share one buffer, so each build overwrites
// the start of the previous frame.
struct CommandCase {
  int cmd;
  CommandExchange exchange;
  uint8_t reportId;
};

TEST(VisorlabCommands, TableOfEveryNumber) {
  const CommandCase cases[] = {
      {0, kExchangeInvalid, 0},       {1, kExchangeFetch, 0x21},   {2, kExchangeFetch, 0x22},
      {3, kExchangeFetch, 0x23},      {4, kExchangeFetch, 0x24},   {5, kExchangeFetch, 0x25},
      {6, kExchangeFetch, 0x26},      {7, kExchangeFetch, 0x27},   {8, kExchangeFetch, 0x28},
      {9, kExchangeFetch, 0x29},      {10, kExchangeFetch, 0x2B},  {11, kExchangeSend, 0x2A},
      {12, kExchangeSend, 0x2A},      {13, kExchangeSend, 0x2C},   {14, kExchangeFetch, 0x2C},
      {15, kExchangeFetch, 0x2D},     {16, kExchangeFetch, 0x2E},  {17, kExchangeInvalid, 0},
      {18, kExchangeFetch, 0x2E},     {19, kExchangeFetch, 0x2F},  {20, kExchangeInvalid, 0},
      {-1, kExchangeInvalid, 0},      {0x121, kExchangeInvalid, 0},
  };
  for (const CommandCase& c : cases) {
    CommandInfo info = LookupCommand(c.cmd);
    EXPECT_EQ(info.exchange, c.exchange) << c.cmd;
    EXPECT_EQ(info.reportId, c.reportId) << c.cmd;
  }
  // These sizes match the frames in FrameBytes: commands 11 and 12 fill five bytes, and the NV
  // write of command 13 fills six.
  EXPECT_EQ(LookupCommand(11).frameSize, 5);
  EXPECT_EQ(LookupCommand(12).frameSize, 5);
  EXPECT_EQ(LookupCommand(13).frameSize, 6);
}

std::vector<uint8_t> Frame(const uint8_t* buf, int size) { return {buf, buf + size}; }

TEST(VisorlabCommands, FrameBytes) {
  uint8_t buf[64];
  // The filler exposes overruns: comparing one byte more than the frame holds must still find 0xEE
  // after it.
  memset(buf, 0xEE, sizeof buf);
  BuildFeatureFrame(11, buf);
  EXPECT_EQ(Frame(buf, 6), (std::vector<uint8_t>{0x2A, 0x02, 0x00, 0x01, 0x01, 0xEE}));
  BuildFeatureFrame(12, buf);
  EXPECT_EQ(Frame(buf, 6), (std::vector<uint8_t>{0x2A, 0x02, 0x00, 0x00, 0x00, 0xEE}));
  BuildNVWriteFrame(0x112, 0x56, buf);
  EXPECT_EQ(Frame(buf, 7), (std::vector<uint8_t>{0x2C, 0x02, 0x01, 0x00, 0x12, 0x56, 0xEE}));
  // Both arguments are cut to their low byte: -1 becomes 0xFF and -256 becomes 0x00, as 0x112
  // became 0x12 above.
  BuildNVWriteFrame(-1, -256, buf);
  EXPECT_EQ(Frame(buf, 6), (std::vector<uint8_t>{0x2C, 0x02, 0x01, 0x00, 0xFF, 0x00}));
  // The offset goes low byte first: 300 is 0x012C, sent as 0x2C, 0x01.
  BuildOffsetWriteFrame(300, buf);
  EXPECT_EQ(Frame(buf, 8), (std::vector<uint8_t>{0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01, 0x00, 0xEE}));
  // -1 is a special case: the offset bytes are zero and the last byte is 1. By contrast, -2 below
  // is sent as plain 0xFFFE with a last byte of 0.
  BuildOffsetWriteFrame(-1, buf);
  EXPECT_EQ(Frame(buf, 7), (std::vector<uint8_t>{0x2E, 0x03, 0x01, 0x00, 0x00, 0x00, 0x01}));
  BuildOffsetWriteFrame(0x12345, buf);  // only the low 16 bits travel
  EXPECT_EQ(Frame(buf, 7), (std::vector<uint8_t>{0x2E, 0x03, 0x01, 0x00, 0x45, 0x23, 0x00}));
  BuildOffsetWriteFrame(-2, buf);
  EXPECT_EQ(Frame(buf, 7), (std::vector<uint8_t>{0x2E, 0x03, 0x01, 0x00, 0xFE, 0xFF, 0x00}));
}

}  // namespace
