// Mode entry points: smoothing, filter flags, manual, custom, food and stabilised-capture gains.
#include <gtest/gtest.h>
#include <string.h>

#include "awb_exposure.h"
#include "awb_fixed_point.h"
#include "awb_harness.h"
#include "awb_lifecycle.h"
#include "awb_lpf.h"
#include "awb_manual.h"
#include "awb_modes.h"
#include "awb_status.h"
#include "awb_validity.h"

namespace {

using awb_test::ExpectGain;
using awb_test::Harness;
using awb_test::NewHarness;
constexpr int32_t kOne = 0x10000;

TEST(AwbSmoothing, GainStepOfTheFirstBuildSpeeds) {
  const AwbGain one{kOne, kOne, kOne};
  QmAwbLPFInitializeGain(&gstAwbDesignData.lpfLiveView, &one);
  AwbGain g{2 * kOne, kOne, kOne};
  QmAwbLPFCalculate(&g);
  ExpectGain(g, 0x11000, kOne, kOne);  // 1.0625
  g = AwbGain{2 * kOne, kOne, kOne};
  QmAwbLPFCalculate(&g);
  // s1 = 1.25 * 0.75 + 2 * 0.25 = 1.4375; s2 = 1.0625 + 0.25 * (1.4375 - 1.0625)
  ExpectGain(g, 0x12800, kOne, kOne);
}

TEST(AwbSmoothing, BvFilterIsOffUnlessSwitched) {
  AwbLpfParam p = gstAwbDesignData.lpfLiveView;
  QmAwbLPFInitializeBv(&p, 3 * kOne);
  int32_t bv = 5 * kOne;
  QmAwbLPFCalculateBV(&bv);
  EXPECT_EQ(bv, 5 * kOne);
  p.bvSwitch = 1;
  QmAwbLPFInitializeBv(&p, 3 * kOne);
  QmAwbLPFCalculateBV(&bv);
  // t1 = 3 * 0.6 + 5 * 0.4 (speeds 39322 and 26214); t2 = 3 + 0.9 * (t1 - 3)
  EXPECT_EQ(bv, 243793);
}

// With the BV filter on, the first live-view frame starts it from its own BV;
// QmAwbResetSpeed makes the next frame start afresh.
TEST(AwbModes, BvFilterFlagsAndResetSpeed) {
  auto h = NewHarness();
  h->design.lpfLiveView.bvSwitch = 1;
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 2, 2, 100);
  const struct {
    int32_t bv;
    bool reset;
    int32_t smoothed;
  } frames[] = {{3 * kOne, false, 3 * kOne}, {5 * kOne, false, 243793}, {5 * kOne, true, 5 * kOne}};
  for (const auto& f : frames) {
    if (f.reset) QmAwbResetSpeed();
    awb_test::SetFrame(h.get(), f.bv, 100);
    EXPECT_EQ(QmAwbMainLiveView(), 1);
    EXPECT_EQ(QmAwbExposureGetBV(), f.smoothed);
    const AwbExposureInfo* e = reinterpret_cast<const AwbExposureInfo*>(h->work + 20);
    EXPECT_EQ(e->liveViewBv, f.bv);  // the caller's BV, not the smoothed one
    EXPECT_EQ(e->liveViewDeltaBv, 0);
  }
}

// A second QmAwbCreate starts over: records reset, debug output off, filters re-armed.
TEST(AwbModes, CreatingAgainStartsOver) {
  auto h = NewHarness();
  h->design.lpfLiveView.bvSwitch = 1;
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 2, 2, 100);
  QmAwbSetDebugInfo(h->codes, nullptr);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbMainLiveView();
  awb_test::CreateUnscaled(h.get());
  EXPECT_EQ(QmAwbStatusGetDebugInfoFlag(), 0);
  EXPECT_EQ(QmAwbStatusGetAwbCapture(), 0);
  AwbGain gain;
  QmAwbGetWbGain(&gain);
  ExpectGain(gain, kOne, kOne, kOne);  // the (unit) preset gain
  awb_test::SetFrame(h.get(), 5 * kOne, 100);
  QmAwbMainLiveView();
  EXPECT_EQ(QmAwbExposureGetBV(), 5 * kOne);  // the BV filter starts afresh
}

TEST(AwbModes, LiveViewMovieAndCaptureLeaveTheirMode) {
  auto h = NewHarness();
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 4, 4, 100);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  AwbGain gain, before;
  EXPECT_EQ(QmAwbMainLiveView(), 1);
  EXPECT_EQ(QmAwbStatusGetAwbCapture(), 1);
  // First frame: the filter starts from this frame's gain.
  QmAwbGetWbGain(&gain);
  QmAwbGetWbGainBeforeLPF(&before);
  ExpectGain(gain, before.r, before.g, before.b);
  EXPECT_EQ(std::min(gain.r, std::min(gain.g, gain.b)), kOne);
  EXPECT_EQ(QmAwbMainMovie(), 1);
  EXPECT_EQ(QmAwbStatusGetAwbCapture(), 2);
  EXPECT_EQ(QmAwbMainCapture(), 1);
  EXPECT_EQ(QmAwbStatusGetAwbCapture(), 0);
  int32_t kelvin = 0;
  EXPECT_EQ(QmAwbGetColorTemp(&kelvin), 1);
  EXPECT_GT(kelvin, 0);
}

// Live view, movie, live view: each switch restarts the gain filter from the
// first gain of the new mode; staying in a mode smooths.
TEST(AwbModes, SwitchingModesRestartsTheGainFilter) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  auto scene = [&](int32_t r, int32_t b) {
    awb_test::SetGrid(h.get(), 8, 6, 0);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 8; ++col) awb_test::SetBlock(h.get(), col, row, r, 200, b);
    awb_test::SetFrame(h.get(), 6 * kOne, 200);
  };
  const struct {
    int (*mode)();
    int32_t r, b;
    bool restarts;
  } frames[] = {{QmAwbMainLiveView, 110, 140, true}, {QmAwbMainMovie, 95, 170, true},
                {QmAwbMainLiveView, 95, 170, true},  {QmAwbMainLiveView, 110, 140, false},
                {QmAwbMainMovie, 110, 140, true},    {QmAwbMainMovie, 95, 170, false}};
  // Each restart meets a scene other than the one its mode's filter last saw.
  AwbGain first{0, 0, 0};
  for (const auto& f : frames) {
    scene(f.r, f.b);
    f.mode();
    AwbGain out, unsmoothed;
    QmAwbGetWbGain(&out);
    QmAwbStatusGetCandidate(&unsmoothed, 16);
    QmAwbNormalizeGain(&unsmoothed);
    if (first.r == 0) first = unsmoothed;
    if (f.restarts) {
      ExpectGain(out, unsmoothed.r, unsmoothed.g, unsmoothed.b);
    } else {
      EXPECT_NE(out.b, unsmoothed.b);
    }
  }
  AwbGain other;
  QmAwbStatusGetCandidate(&other, 16);
  QmAwbNormalizeGain(&other);
  EXPECT_NE(first.b, other.b);  // the two scenes really differ
}

TEST(AwbModes, DebugRecordOfAnAutomaticRun) {
  auto h = NewHarness();
  awb_test::CreateUnscaled(h.get());
  awb_test::SetGrid(h.get(), 4, 4, 100);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  AwbStatusDebugInfo debug;
  memset(&debug, 0x5A, sizeof(debug));
  QmAwbSetDebugInfo(h->codes, &debug);
  QmAwbMainCapture();
  const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(h->work + 88);
  for (int i = 0; i < 17; ++i)
    ExpectGain(debug.candidate[i], s->candidate[i].r, s->candidate[i].g, s->candidate[i].b);
  EXPECT_EQ(debug.neutralRatioSum12[1], s->neutralRatioSum[2]);
  EXPECT_EQ(debug.greenCorrection[0], s->neutralRatioSum[7]);
  EXPECT_EQ(debug.neutralGreenCount[1], s->neutralGreenCount[1]);
  // The wbGain is candidate 16, normalised.
  AwbGain expected = s->candidate[16], gain;
  QmAwbNormalizeGain(&expected);
  QmAwbGetWbGain(&gain);
  ExpectGain(gain, expected.r, expected.g, expected.b);
}

TEST(AwbManual, TablesAdjustGainAndCustomSlots) {
  const AwbGain adjust{0x13333, kOne, 0xCCCC};  // 1.2, 1.0, 0.8
  const AwbGain custom{3 * kOne, 0x18000, 2 * kOne};
  const struct {
    int32_t type, light;
    AwbGain candidate;
  } cases[] = {
      {0, 3, {0x26666, kOne, 80791}},         // (2.0, 1.0, 1.541) x adjust
      {1, 2, {0x13333, kOne, 0xCCCC}},        // (1, 1, 1) x adjust
      {2, 1, {3 * kOne, 0x18000, 2 * kOne}},  // the custom slot as stored
      {5, 0, {98304, kOne, 122209}},          // any other type: table 0
      {0, 10, {kOne, kOne, kOne}},            // beyond the table: neutral
      {2, 4, {kOne, kOne, kOne}},             // beyond the slots: neutral
  };
  for (const auto& c : cases) {
    auto h = NewHarness();
    ASSERT_EQ(awb_test::CreateWithAdjust(h.get(), adjust), 1);
    EXPECT_EQ(QmAwbSetCustom(&custom, 1), 1);
    AwbConfig config{c.type, c.light, {0, 0, 0}};
    QmAwbSetConfig(&config);
    EXPECT_EQ(QmAwbMainManual(), 1);
    const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(h->work + 88);
    ExpectGain(s->candidate[14], c.candidate.r, c.candidate.g, c.candidate.b);
    AwbGain normalised = c.candidate, gain;
    QmAwbNormalizeGain(&normalised);
    QmAwbGetWbGain(&gain);
    ExpectGain(gain, normalised.r, normalised.g, normalised.b);
    EXPECT_EQ(QmAwbGetValidity(), 1);
  }
  EXPECT_EQ(QmAwbSetCustom(&custom, 4), 0);
}

TEST(AwbModes, ValidityOfAutomaticAndManualRuns) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  awb_test::SetGrid(h.get(), 4, 4, 0);  // black: every block in group 9, never evaluated
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  QmAwbMainCapture();
  EXPECT_EQ(QmAwbGetValidity(), 0);
  EXPECT_EQ(QmAwbValidityCheck(), 0);
  QmAwbMainManual();
  EXPECT_EQ(QmAwbGetValidity(), 1);
  QmAwbMainCapture();
  EXPECT_EQ(QmAwbGetValidity(), 0);
  // Custom mode leaves the validity of the last run alone.
  awb_test::SetGrid(h.get(), 2, 2, 100);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  EXPECT_EQ(QmAwbMainCustom(), 1);
  EXPECT_EQ(QmAwbGetValidity(), 0);
}

TEST(AwbCustom, GreyCardGainAndEmptyChannel) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  awb_test::SetGrid(h.get(), 3, 1, 0);
  awb_test::SetBlock(h.get(), 0, 0, 999, 999, 999);  // outside the window
  awb_test::SetBlock(h.get(), 1, 0, 50, 100, 200);
  awb_test::SetBlock(h.get(), 2, 0, 50, 100, 200);
  awb_test::SetWindow(h.get(), 1, 0, 2, 0);
  awb_test::SetFrame(h.get(), 3 * kOne, 100);
  EXPECT_EQ(QmAwbMainCustom(), 1);
  AwbGain gain;
  QmAwbGetWbGain(&gain);
  // (2.0, 1.0, 0.5) normalised: the reciprocal of 0.5 is 0x1FFFF, one below 2.0.
  ExpectGain(gain, 262142, 131071, kOne);
  awb_test::SetBlock(h.get(), 1, 0, 50, 100, 0);
  awb_test::SetBlock(h.get(), 2, 0, 50, 100, 0);
  EXPECT_EQ(QmAwbMainCustom(), 0);
  QmAwbGetWbGain(&gain);
  ExpectGain(gain, 262142, 131071, kOne);
}

TEST(AwbAdjustments, FoodMode) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  const struct {
    int32_t kelvin, level;
    AwbGain out;
  } cases[] = {
      {5000, 2, {126484, kOne, 104202}},  // 2 x 0.965, 1.5 x 1.06
      {5000, -4, {150732, kOne, 74711}},    {2300, 2, {2 * kOne, kOne, 0x18000}},
      {7500, 2, {2 * kOne, kOne, 0x18000}}, {5000, 5, {2 * kOne, kOne, 0x18000}},
      {2301, 0, {133692, kOne, 94371}},
  };
  for (const auto& c : cases) {
    QmAwbStatusSetColorTemp(&c.kelvin);
    AwbGain g{2 * kOne, kOne, 0x18000};
    EXPECT_EQ(QmAwbGetFoodModeGain(&g, c.level), 1);
    ExpectGain(g, c.out.r, c.out.g, c.out.b);
  }
}

TEST(AwbAdjustments, StabilisedCapture) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  const struct {
    int32_t kelvin, bv;
    AwbGain out;
  } cases[] = {
      {3900, -131072, {129760, kOne, 96338}},      // factors 0.99 / 0.98 in full
      {3900, 0, {2 * kOne, kOne, 0x18000}},        // bright: factors 1.0
      {3900, -600000, {2 * kOne, kOne, 0x18000}},  // very dark: factors 1.0
  };
  for (const auto& c : cases) {
    QmAwbStatusSetColorTemp(&c.kelvin);
    AwbAeInfo ae{};
    ae.words[3] = c.bv;
    QmAwbSetAeInfo(&ae);
    const AwbGain in{2 * kOne, kOne, 0x18000};
    AwbGain out;
    EXPECT_EQ(QmAwbGetOISCaptureGain(&in, &out), 1);
    ExpectGain(out, c.out.r, c.out.g, c.out.b);
  }
}

TEST(AwbModes, OrderColourTemperatureDoesNothing) {
  auto h = NewHarness();
  awb_test::CreateWithAdjust(h.get(), AwbGain{kOne, kOne, kOne});
  uint8_t before[sizeof(h->work)];
  memcpy(before, h->work, sizeof(before));
  EXPECT_EQ(QmAwbMainOrderColerTemp(), 0);
  EXPECT_EQ(memcmp(before, h->work, sizeof(before)), 0);
}

}  // namespace
