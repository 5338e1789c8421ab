// A created library with a 16 x 16 flash grid, pre-flash blocks, AE records and block codes.
#ifndef CAMERA_AWB_TESTS_AWB_FLASH_FIXTURE_H
#define CAMERA_AWB_TESTS_AWB_FLASH_FIXTURE_H

#include <gtest/gtest.h>
#include <stdint.h>

#include "awb_debug_info.h"
#include "awb_exposure.h"
#include "awb_flash.h"
#include "awb_gain_fixture.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_status.h"

// Builds one ambient and one pre-flash situation that the flash tests start from and then vary.
// SetUp fills both block grids, creates the library on work_, and only then hands over the ambient
// gain, matrix and BVs. The buffers are members because the library goes on reading them by
// address during later calls, so a test can refill blocks or change pre-flash AE words between
// shots.
class AwbFlashFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    descriptor_ = AwbStatistics{};
    descriptor_.width = descriptor_.height = 16;
    descriptor_.lastColumn = descriptor_.lastRow = 15;
    descriptor_.blocks = AwbAddressOf(flashBlocks_);
    // A greyish card under a warm light: R low, B lower.
    FillBlocks(flashBlocks_, 110, 200, 140);
    FillBlocks(preFlashBlocks_, 200, 300, 100);
    const AwbGain unity{kOne, kOne, kOne};
    ASSERT_EQ(QmAwbCreate(work_, sizeof work_, &unity, &descriptor_), 1);
    QmAwbSetDebugInfo(codes_, &debug_);
    for (int i = 0; i < 9; ++i) noFlashMatrix_[i] = (i % 4 == 0) ? kOne : 0;
    // Moving 0x1000 out of the first diagonal entry keeps the row sum at 1.0 and makes this matrix
    // distinguishable from identity.
    noFlashMatrix_[1] = 0x1000;
    noFlashMatrix_[0] = kOne - 0x1000;
    VTX_QmAwbSetCCM_NoFlash(noFlashMatrix_);
    const AwbGain ambient{Q(2.0), kOne, Q(1.5)};
    VTX_QmAwbSetAwbGain_NoFlash(&ambient);
    VTX_QmAwbSetBlockUnit_PreFlash(preFlashBlocks_);
    SetBvs(0, kOne);
  }

  static void FillBlocks(AwbBlockStat* blocks, int32_t r, int32_t g, int32_t b) {
    for (int i = 0; i < 256; ++i) blocks[i] = AwbBlockStat{r << 16, g << 16, b << 16, 0};
  }

  // No-flash and pre-flash BV (Q16 EV).
  void SetBvs(int32_t noFlash, int32_t preFlash) {
    AwbAeInfo nf{};
    nf.words[3] = noFlash;
    VTX_QmAwbSetAeInfo_for_NoFlash(&nf);
    // Clearing first drops words that a previous case set, so callers write words 9 to 12 after
    // SetBvs; the library sees those writes through the kept address.
    preFlash_ = AwbAeInfo{};
    preFlash_.words[3] = preFlash;
    preFlash_.words[8] = 120;
    VTX_QmAwbSetAeInfo_for_PreFlash(&preFlash_);
  }

  // The flash colour of the gain (1.8, 1.0, 1.4) for an ambient gain, BVs and
  // pre-flash AE words 10 and 11.
  AwbGain FlashColour(const AwbGain& ambient, int32_t noFlash, int32_t preFlash, int32_t word10 = 0,
                      int32_t word11 = 0) {
    VTX_QmAwbSetAwbGain_NoFlash(&ambient);
    SetBvs(noFlash, preFlash);
    preFlash_.words[10] = word10;
    preFlash_.words[11] = word11;
    const AwbGain in{Q(1.8), kOne, Q(1.4)};
    AwbGain out;
    EXPECT_EQ(VTX_CalculateAWBGainWithWeight(0, 0, &in, &out), 1);
    return out;
  }

  static void ExpectFlashMatrix(const int32_t* expected) {
    int32_t m[9];
    VTX_Get_Flash_CCM(m);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], expected[i]) << i;
  }

  // Gain of the capture run, before the flash path limits, normalises or stabilises it, so tests
  // read it after VTX_Get_Flash_AWB_Gain.
  AwbGain CaptureGain() {
    AwbGain g;
    QmAwbGetWbGain(&g);
    return g;
  }

  alignas(8) uint8_t work_[1024] = {};
  AwbStatistics descriptor_;
  AwbBlockStat flashBlocks_[256];
  AwbBlockStat preFlashBlocks_[256];
  AwbAeInfo preFlash_;
  int32_t codes_[256] = {};
  AwbStatusDebugInfo debug_{};
  int32_t noFlashMatrix_[9];
};

#endif
