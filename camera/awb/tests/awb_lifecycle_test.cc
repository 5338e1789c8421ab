// Creation, records, version numbers, preset gain and the built-in tables.
#include <gtest/gtest.h>
#include <string.h>

#include "awb_exposure.h"
#include "awb_fixed_point.h"
#include "awb_harness.h"
#include "awb_lifecycle.h"
#include "awb_preset_gain.h"
#include "awb_status.h"

namespace {

using awb_test::ExpectGain;
using awb_test::Harness;
using awb_test::NewHarness;
// Checks the library's setup contract: which calls are refused, what they leave behind, and where
// values land in the caller's work memory. The library is a single instance shared by all tests,
// so those that depend on its records create it again on a fresh harness. Several tests read the
// raw memory, with the exposure record at byte 20 and the status record at byte 88, and therefore
// pin the layout as well as the getters. The rest drive exposure and accumulators through their
// setters and compare the results with hand-worked Q16 values.
constexpr int32_t kOne = 0x10000;

TEST(AwbLifecycle, WorkMemoryBelowTheRecordsIsRefused) {
  auto h = NewHarness();
  // 712 bytes in a 32-bit process; the two widened addresses add 8 on a 64-bit host.
  const uint32_t minimum = 712 + 2 * (sizeof(void*) - 4);
  const AwbGain unit{kOne, kOne, kOne};
  memset(h->work, 0xA5, sizeof(h->work));
  EXPECT_EQ(QmAwbCreate(h->work, minimum - 1, &unit, nullptr), 0);
  // Byte 56 belongs to exposure word 9, the delta BV that a successful creation sets to 0. Finding
  // the fill pattern there shows that the refused call stopped before initialising.
  EXPECT_EQ(h->work[20 + 9 * 4], 0xA5);  // nothing written
  EXPECT_EQ(QmAwbCreate(h->work, minimum, &unit, nullptr), 1);
  EXPECT_EQ(QmAwbCreate(nullptr, minimum, &unit, nullptr), 0);
  // A refused creation leaves the instance on its first work memory.
  auto other = NewHarness();
  EXPECT_EQ(QmAwbCreate(other->work, minimum - 1, &unit, nullptr), 0);
  void* info = nullptr;
  uint32_t size = 0;
  QmAwbGetAwbInfo(&info, &size);
  EXPECT_EQ(info, h->work + 20);
}

TEST(AwbLifecycle, CreateInitialisesTheRecords) {
  auto h = NewHarness();
  // A non-zero fill makes the zero checks below meaningful: without it, memory already zeroed by
  // NewHarness would pass even if creation cleared nothing.
  memset(h->work, 0xA5, sizeof(h->work));
  ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne}), 1);
  const AwbExposureInfo* e = reinterpret_cast<const AwbExposureInfo*>(h->work + 20);
  EXPECT_EQ(e->deltaBv, 0);
  EXPECT_EQ(e->slRatioTotal, 0);
  const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(h->work + 88);
  // wbGain is the normalised preset gain (1.868, 1.0, 1.416 of the first build).
  ExpectGain(s->wbGain, 0x1DE48, kOne, 0x16A84);
  ExpectGain(s->adjustGain, kOne, kOne, kOne);
  EXPECT_EQ(s->captureMode, 0);
  EXPECT_EQ(s->groupCount[5], 0);
  EXPECT_EQ(s->candidate[17].r, 0);
  EXPECT_EQ(QmAwbStatusGetDebugInfoFlag(), 0);
  void* info = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(QmAwbGetAwbInfo(&info, &size), 1);
  EXPECT_EQ(info, h->work + 20);
  // The reported block starts at byte 20, so its size is the minimum work size less 20: 712 - 20 =
  // 692 in a 32-bit process.
  EXPECT_EQ(size, 692 + 2 * (sizeof(void*) - 4));
}

TEST(AwbLifecycle, VersionsAndTables) {
  EXPECT_EQ(QmAwbVersion(), 768);
  EXPECT_EQ(static_cast<uint32_t>(QmAwbGetTuningVersion()), 0x5C3A0901u);
  EXPECT_EQ(GetQmAwbParameter(), &gstAwbDesignData);
  EXPECT_EQ(GetQmAwbFlashParameter(), &gstFlashAwbDesignData);
  EXPECT_EQ(GetQmCTParameter(), &gstColorTempTable);
  // These sizes pin the table layouts. The first is also the size QmAwbInitialize demands, so
  // adding a field means changing the refusal test below too.
  EXPECT_EQ(sizeof(gstAwbDesignData), 3852u);
  EXPECT_EQ(sizeof(gstFlashAwbDesignData), 80u);
  EXPECT_EQ(sizeof(gstColorTempTable), 76u);
  EXPECT_EQ(QmAwbDestroy(), 1);
  EXPECT_EQ(QmAwbResetAwbHistory(), 1);
}

TEST(AwbLifecycle, DesignTableOfAnotherSizeIsRefused) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  const AwbGain base{2 * kOne, kOne, 3 * kOne}, unit{kOne, kOne, kOne};
  // One byte short is enough for refusal, and base must not reach the preset gain.
  EXPECT_EQ(QmAwbInitialize(&h->design, 3851, 0, 0, &base, &unit), 0);
  AwbGain preset;
  QmAwbGetPresetGain(&preset);
  ExpectGain(preset, 0x1DE48, kOne, 0x16A84);  // untouched
  EXPECT_EQ(QmAwbInitialize(&h->design, 3852, 0, 0, &base, &unit), 1);
  QmAwbGetPresetGain(&preset);
  ExpectGain(preset, 2 * kOne, kOne, 3 * kOne);
}

TEST(AwbLifecycle, AdjustGainLimitsAreExclusive) {
  // Limits of the first build: R and B 0.5 ... 1.5, G 0xF333 ... 0x10CCC.
  const struct {
    AwbGain adjust;
    int accepted;
  } cases[] = {
      {{0x14000, kOne, 0xC000}, 1}, {{0x8000, kOne, kOne}, 0},  {{0x18000, kOne, kOne}, 0},
      {{kOne, 0xF333, kOne}, 0},    {{kOne, 0xF334, kOne}, 1},  {{kOne, 0x10CCC, kOne}, 0},
      {{kOne, kOne, 0x8001}, 1},    {{kOne, kOne, 0x17FFF}, 1}, {{kOne, kOne, 0x18000}, 0},
  };
  for (const auto& c : cases) {
    // Creating again for each case restores adjust 1.0, so a gain accepted in one case cannot hide
    // a failure in the next.
    auto h = NewHarness();
    awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
    const AwbGain base{2 * kOne, kOne, 4 * kOne};
    // A return of 0 rejects only the adjust gain; base still takes effect. Adjust R 0x8000 is
    // refused and the preset R becomes 2.0 x 1.0, whereas the accepted 0x14000 gives 2.0 x 1.25 =
    // 2.5.
    EXPECT_EQ(QmAwbSetPresetGain(&base, &c.adjust), c.accepted);
    AwbGain adjust, preset;
    QmAwbPGainGetAdjustGain(&adjust);
    QmAwbGetPresetGain(&preset);
    const AwbGain expected = c.accepted ? c.adjust : AwbGain{kOne, kOne, kOne};
    ExpectGain(adjust, expected.r, expected.g, expected.b);
    ExpectGain(preset, QmAwbFixMul(base.r, expected.r), QmAwbFixMul(base.g, expected.g),
               QmAwbFixMul(base.b, expected.b));
    const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(h->work + 88);
    ExpectGain(s->adjustGain, expected.r, expected.g, expected.b);
  }
}

TEST(AwbLifecycle, AeInfoCopiesAllButDeltaBv) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  AwbAeInfo ae;
  // Each word carries its own index, so a shifted or swapped copy shows up at once.
  for (int i = 0; i < 13; ++i) ae.words[i] = 100 + i;
  QmAwbExposureSetDeltaBV(-7);
  EXPECT_EQ(QmAwbSetAeInfo(&ae), 1);
  const int32_t* words = reinterpret_cast<const int32_t*>(h->work + 20);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(words[i], i == 9 ? -7 : 100 + i) << "word " << i;
  EXPECT_EQ(QmAwbExposureGetSLRatio(), 112);
  EXPECT_EQ(QmAwbExposureGetAeTargert(), 108u);
  // Offset BV is word 3 plus the delta kept in word 9: 103 - 7 = 96.
  EXPECT_EQ(QmAwbExposureGetOffsetBV(), 103 - 7);
  // Word 13 lies past the copied words and keeps the zero from creation.
  EXPECT_EQ(words[13], 0);
}

TEST(AwbLifecycle, SpeedLightRatio) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  // All switches are off in the first build: factors 1.0, product 0.
  EXPECT_EQ(QmAwbExposureGetSpeedLightRatio(), 0);
  const int32_t* words = reinterpret_cast<const int32_t*>(h->work + 20);
  for (int w : {10, 11, 12, 13}) EXPECT_EQ(words[w], kOne) << w;
  EXPECT_EQ(words[14], 0);
  // Switch 2 on: the product is the TV lookup.
  h->design.speedLight.switch2 = 1;
  // Word 1 is the lookup input: 2.0 lies halfway between 0 and 4.0, so the result is halfway
  // between 1.0 and 3.0, which is 2.0.
  h->design.speedLight.tableT = AwbTable<6>{2, {{0, kOne}, {0x40000, 0x30000}}};
  QmAwbExposureSetParam(&h->design.speedLight);
  AwbAeInfo ae{};
  ae.words[1] = 0x20000;
  QmAwbSetAeInfo(&ae);
  EXPECT_EQ(QmAwbExposureGetSpeedLightRatio(), 0x20000);
  EXPECT_EQ(words[13], 0x20000);
  EXPECT_EQ(words[14], 0x20000);
}

TEST(AwbLifecycle, StatusAccumulators) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  const int32_t rgb[3] = {10, 20, 30};
  QmAwbStatusRGBSumAddition(1, rgb, 0);
  // The third argument adds to the ratio sum, but only a non-zero one counts as sky. Group 1
  // therefore has two blocks and a sky count of one, while group 3 gets no sky count even with 9.
  QmAwbStatusRGBSumAddition(1, rgb, 5);
  QmAwbStatusRGBSumAddition(2, rgb, 7);
  QmAwbStatusRGBSumAddition(3, rgb, 9);
  QmAwbStatusRGBSumAddition(11, rgb, 9);  // no such group: ignored
  int32_t sum[3];
  QmAwbStatusGetGroupSum(sum, 1);
  EXPECT_EQ(sum[0], 20);
  EXPECT_EQ(sum[2], 60);
  EXPECT_EQ(QmAwbStatusGetGroupCount(1), 2);
  EXPECT_EQ(QmAwbStatusGetNeutralRatioSum(1), 5);
  EXPECT_EQ(QmAwbStatusGetGroupCount_Sky(1), 1);
  EXPECT_EQ(QmAwbStatusGetGroupCount_Sky(2), 1);
  EXPECT_EQ(QmAwbStatusGetGroupCount_Sky(3), 0);
  QmAwbStatusNeutralGreenRatioSumAddition(7, 4);
  QmAwbStatusNeutralGreenRatioSumAddition(10, 0);
  EXPECT_EQ(QmAwbStatusGetGroupCount_NGreen(7), 1);
  EXPECT_EQ(QmAwbStatusGetGroupCount_NGreen(10), 0);
  EXPECT_EQ(QmAwbStatusGetGroupRatio(4), 0);
  QmAwbStatusSetGroupRatio(0x8000, 4);
  QmAwbStatusSetGroupRatio(0x4001, 4);
  // The first weight is taken whole, not averaged with the initial 0; the second gives (0x8000 +
  // 0x4001) / 2, with the half dropped.
  EXPECT_EQ(QmAwbStatusGetGroupRatio(4), 0x6000);
  // Four blocks counted: reciprocal 65536 / 4.
  EXPECT_EQ(QmAwbStatusGetReciprocalBlockCount(), 0x4000);
  QmAwbStatusGroupClear();
  // With no blocks counted the reciprocal is 0, so an empty frame causes no division by zero.
  EXPECT_EQ(QmAwbStatusGetReciprocalBlockCount(), 0);
  EXPECT_EQ(QmAwbStatusGetGroupCount_Sky(1), 0);
}

}  // namespace
