// Call orders the camera stack must not use, answered with a failure code and no change instead of a crash.
#include <gtest/gtest.h>
#include <string.h>

#include "awb_flash.h"
#include "awb_harness.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"

namespace {

using awb_test::Harness;
using awb_test::NewHarness;
constexpr int32_t kOne = 0x10000;

// Every frame entry point that reads the statistics, with the mode's name.
const struct {
  const char* name;
  int (*run)();
} kFrameEntries[] = {
    {"live view", QmAwbMainLiveView},
    {"movie", QmAwbMainMovie},
    {"capture", QmAwbMainCapture},
    {"custom", QmAwbMainCustom},
};

// A frame handed to one instance is not the next instance's: after a new
// QmAwbCreate and before any QmAwbSetStatistics every frame is refused.
TEST(AwbCallOrder, FrameBeforeAnyStatisticsIsRefusedWithNothingChanged) {
  std::unique_ptr<Harness> h = NewHarness();
  const AwbGain unit{kOne, kOne, kOne};
  awb_test::SetGrid(h.get(), 16, 16, 120);
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), unit), 1);
  awb_test::SetFrame(h.get(), 3 * kOne, 120);
  ASSERT_EQ(QmAwbMainLiveView(), 1);
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), unit), 1);

  uint8_t before[sizeof h->work];
  memcpy(before, h->work, sizeof before);
  for (const auto& e : kFrameEntries) {
    EXPECT_EQ(e.run(), 0) << e.name;
    EXPECT_EQ(memcmp(before, h->work, sizeof before), 0) << e.name;
  }
  QmAwbSetStatistics(&h->stats);
  for (const auto& e : kFrameEntries) EXPECT_EQ(e.run(), 1) << e.name;
}

TEST(AwbCallOrder, FlashStepsBeforeThePreFlashRecordAreRefusedWithNothingChanged) {
  std::unique_ptr<Harness> h = NewHarness();
  const AwbGain unit{kOne, kOne, kOne};
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), unit), 1);
  AwbAeInfo preFlash{};
  preFlash.words[3] = kOne;
  VTX_QmAwbSetAeInfo_for_PreFlash(&preFlash);
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), unit), 1);
  const int32_t matrix[9] = {kOne, 1, 2, 3, kOne, 4, 5, 6, kOne};
  VTX_QmAwbSetCCM_NoFlash(matrix);
  int32_t flashBefore[9];
  VTX_Get_Flash_CCM(flashBefore);

  int32_t wa = 7;
  int32_t wf = 7;
  EXPECT_EQ(VTX_GetWeightForAWBGainCalculation(&wa, &wf), 0);
  EXPECT_EQ(wa, 7);
  EXPECT_EQ(wf, 7);
  const AwbGain in{2 * kOne, kOne, 3 * kOne};
  AwbGain out{5, 6, 7};
  EXPECT_EQ(VTX_CalculateAWBGainWithWeight(kOne, 0, &in, &out), 0);
  awb_test::ExpectGain(out, 5, 6, 7);
  EXPECT_EQ(VTX_CalculateFlashCCMWithWeight(kOne, 0), 0);
  int32_t flashAfter[9];
  VTX_Get_Flash_CCM(flashAfter);
  EXPECT_EQ(memcmp(flashBefore, flashAfter, sizeof flashAfter), 0);

  VTX_QmAwbSetAeInfo_for_PreFlash(&preFlash);
  EXPECT_EQ(VTX_GetWeightForAWBGainCalculation(&wa, &wf), 1);
  EXPECT_EQ(VTX_CalculateAWBGainWithWeight(kOne, 0, &in, &out), 1);
  EXPECT_EQ(VTX_CalculateFlashCCMWithWeight(kOne, 0), 1);
}

}  // namespace
