// The command set as the device sees it: every frame sent with
// HIDIOCSFEATURE, every report fetched with HIDIOCGFEATURE, every output
// report, queued from Java through the native methods.

#include <gtest/gtest.h>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

using vtx_test::FeatureRequest;

class SensorCommandsTest : public VisorJvmTest {};

std::vector<uint8_t> RequestedIds(const std::vector<FeatureRequest>& requests) {
  std::vector<uint8_t> ids;
  for (const FeatureRequest& r : requests) {
    EXPECT_EQ(64u, r.length) << "report " << int(r.report_id);
    ids.push_back(r.report_id);
  }
  return ids;
}

TEST_F(SensorCommandsTest, EachCommandSendsItsFrameOrFetchesItsReport) {
  StartSensor();
  for (int cmd = 1; cmd <= 12; ++cmd) NativeSendCmd(cmd);
  NativeNVSendCmd(13, 0x112, 0x56);
  NativeSendCmd(14);
  NativeSendCmd(15);
  NativeSendCmdIF(16, 300.7f);
  NativeSendCmd(17);
  NativeSendCmd(18);
  NativeSendCmd(19);
  NativeSendCmd(20);
  NativeSendCmd(0);
  NativeSendCmdIF(16, -1.0f);  // the last frame: the worker has done all
  ASSERT_TRUE(devices_.WaitUntil(
      [&] { return devices_.SetFeatureFrames(kSensorNode).size() == 5; }, kLimitMs));

  EXPECT_EQ((std::vector<Bytes>{{0x2A, 0x02, 0x00, 0x01, 0x01},
                                {0x2A, 0x02, 0x00, 0x00, 0x00},
                                {0x2C, 0x02, 0x01, 0x00, 0x12, 0x56},
                                {0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01, 0x00},
                                {0x2E, 0x03, 0x01, 0x00, 0x00, 0x00, 0x01}}),
            devices_.SetFeatureFrames(kSensorNode));
  // Commands 1-10, 14, 15, the read-back of 16, 18 and 19; 17 and 20 none.
  EXPECT_EQ((std::vector<uint8_t>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2B,
                                  0x2C, 0x2D, 0x2E, 0x2E, 0x2F}),
            RequestedIds(devices_.GetFeatureRequests(kSensorNode)));
  EXPECT_TRUE(Logged("WriteCmd() - invalid cmd [17]"));
  EXPECT_TRUE(Logged("WriteCmd() - invalid cmd [20]"));
  EXPECT_TRUE(Logged("SensorThread::SendCmd(16, 300)"));
  EXPECT_TRUE(Logged("SensorThread::SendCmd(16, -1)"));
  EXPECT_TRUE(Logged("SensorThread::SendCmd(13, 274, 86)"));
  EXPECT_TRUE(devices_.OutputReports(kSensorNode).empty());
}

TEST_F(SensorCommandsTest, DirectProbesWriteFromTheCallingThread) {
  StartSensor();
  // The probes use the descriptor the worker keeps once it has opened the node.
  EXPECT_EQ("onSensorOffsetValueReceived 300", Fetch(18, {0x2E, 0x03, 0x01, 0x00, 0x2C, 0x01}));
  NativeReportCmd(0x141);  // only the low byte travels
  NativeReportCmd(0);      // report ID 0 is not sent: one byte, which hidraw refuses
  NativetestWriteCmd(0x41);
  EXPECT_EQ((std::vector<Bytes>{{0x41, 0x00}, {0x00}}), devices_.SetFeatureFrames(kSensorNode));
  EXPECT_EQ((std::vector<Bytes>{{0x41, 0x00}}), devices_.OutputReports(kSensorNode));
  EXPECT_TRUE(Logged("ReportCmd() - write succeeded [321] buffer[0] = 0x41 ioctl"));
  EXPECT_TRUE(Logged("ReportCmd() - write failed [0] buffer[0] = 0x0  ioctl 22!  Invalid argument "));
  EXPECT_TRUE(Logged("testWriteCmd() - write succeeded [65] buffer[0] = 0x41 ioctl"));
}

// The documented way to send 13 and 16: their data words in the same call.
// Data words that are command numbers themselves (5, 7 and 1 fetch reports
// 0x25, 0x27 and 0x21) never run as commands, whatever the worker's timing.
TEST_F(SensorCommandsTest, DataWordsTravelInTheCallOfTheirCommand) {
  StartSensor();
  constexpr int kRounds = 20;
  for (int k = 0; k < kRounds; ++k) {
    devices_.QueueFeatureReply(kSensorNode, {0x2E, 0x03, 0x01, 0x00, 0x01, 0x00});
    NativeNVSendCmd(13, 5, 7);
    NativeSendCmdIF(16, 1.0f);
    ASSERT_EQ("onSensorOffsetReceived 1", NextEvent());
    ASSERT_EQ("onSensorOffsetValueReceived 1", NextEvent());
  }
  std::vector<Bytes> frames;
  for (int k = 0; k < kRounds; ++k) {
    frames.push_back({0x2C, 0x02, 0x01, 0x00, 0x05, 0x07});
    frames.push_back({0x2E, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00});
  }
  EXPECT_EQ(frames, devices_.SetFeatureFrames(kSensorNode));
  EXPECT_EQ(std::vector<uint8_t>(kRounds, 0x2E),
            RequestedIds(devices_.GetFeatureRequests(kSensorNode)));
}

TEST_F(SensorCommandsTest, CommandsBeforeInitAreIgnored) {
  NativeSendCmd(11);
  NativeSendCmdIF(16, 1.0f);
  NativeNVSendCmd(13, 1, 2);
  NativeReportCmd(0x41);
  NativetestWriteCmd(0x41);
  NativeUpdateData(1);
  const std::vector<std::string> texts = LogTexts();
  EXPECT_EQ(6, std::count(texts.begin(), texts.end(), "need to initialize sensor thread"));
  EXPECT_EQ(0, devices_.TotalOpens(kSensorNode));
}

}  // namespace
}  // namespace visorlab_test
