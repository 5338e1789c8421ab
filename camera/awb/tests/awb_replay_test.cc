// A fixed sequence of frames through every mode, hashed after each frame: the hash
// is the same on the 64-bit host and on 32-bit ARM, so both compute bit for bit alike.
//
// When the algorithm or the tuning changes on purpose, the test prints the new
// hash; check that host and armhf agree on it before taking it over.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_record_hash.h"

namespace {

using awb_test::Fnv;
using awb_test::Lcg;

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kFrames = 48;
constexpr int32_t kOne = 0x10000;

struct Replay {
  alignas(8) uint8_t work[1024];
  AwbBlockStat blocks[kWidth * kHeight];
  AwbStatistics stats;
  int32_t codes[kWidth * kHeight];
  AwbStatusDebugInfo debug;
};

// A scene under one light: patches of varied reflectance tinted by the light's
// R and B (per mille of G), with some saturated and some dark blocks.
void FillFrame(Replay* r, Lcg* rng, int frame) {
  const int32_t lightR = 300 + (frame * 37) % 600;
  const int32_t lightB = 900 - (frame * 53) % 600;
  const int32_t level = 40 + (frame * 97) % 900;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int32_t reflect = rng->Range(5, 100);
    const int32_t tintR = rng->Range(-80, 80), tintB = rng->Range(-80, 80);
    const int32_t g = level * reflect / 100;
    const int32_t red = g * (lightR + tintR) / 1000, blue = g * (lightB + tintB) / 1000;
    const int32_t fraction = rng->Range(0, 0xFFFF);
    r->blocks[i] =
        AwbBlockStat{(red << 16) | fraction, (g << 16) | fraction, (blue << 16) | fraction, 0};
  }
  if (frame % 7 == 3) r->blocks[5] = AwbBlockStat{0x7FFF0000, 0x7FFFFFFF, 0x7FFF0000, 0};
}

void SetAe(int frame, Lcg* rng) {
  AwbAeInfo ae{};
  ae.words[0] = 3 * kOne;
  ae.words[1] = 5 * kOne;
  ae.words[2] = 5 * kOne;
  ae.words[3] = rng->Range(-4 * kOne, 11 * kOne);
  ae.words[8] = static_cast<int32_t>(frame % 11 == 5 ? 0 : 200 + rng->Range(0, 400));
  ae.words[12] = frame % 5 == 0 ? 0 : rng->Range(0, 4 * kOne);
  QmAwbSetAeInfo(&ae);
}

// Exposure and status words, without the two debug addresses (they differ by process and ABI).
uint64_t HashRecords(const Replay& r, uint64_t h) {
  const AwbExposureInfo* e = reinterpret_cast<const AwbExposureInfo*>(r.work + 20);
  const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(r.work + 88);
  h = Fnv(h, e, sizeof(*e));
  h = Fnv(h, s, offsetof(AwbStatusInfo, blockGroupCategory));
  h = Fnv(h, &s->captureMode, sizeof(s->captureMode));
  h = Fnv(h, r.codes, sizeof(r.codes));
  return h;
}

void RunMode(int frame) {
  switch (frame % 8) {
    case 5:
      QmAwbMainMovie();
      break;
    case 6:
      QmAwbMainCapture();
      break;
    case 7: {
      AwbConfig config{frame % 3, frame % 4, {0, 0, 0}};
      QmAwbSetConfig(&config);
      QmAwbMainManual();
      break;
    }
    default:
      QmAwbMainLiveView();
      break;
  }
  if (frame % 13 == 12) QmAwbResetSpeed();
  if (frame % 17 == 9) QmAwbMainCustom();
}

TEST(AwbReplay, StatusRecordHashOverAFrameSequence) {
  std::unique_ptr<Replay> r(new Replay());
  const AwbGain adjust{0x10500, kOne, 0xF800};
  ASSERT_EQ(QmAwbCreate(r->work, sizeof(r->work), &adjust, nullptr), 1);
  const AwbGain custom{0x1C000, kOne, 0x14000};
  QmAwbSetCustom(&custom, 2);
  QmAwbSetDebugInfo(r->codes, &r->debug);
  r->stats.width = kWidth;
  r->stats.height = kHeight;
  r->stats.firstColumn = 2;
  r->stats.firstRow = 1;
  r->stats.lastColumn = kWidth - 3;
  r->stats.lastRow = kHeight - 2;
  r->stats.blocks = AwbAddressOf(r->blocks);
  Lcg rng{12345};
  uint64_t h = 0xCBF29CE484222325ull;
  for (int frame = 0; frame < kFrames; ++frame) {
    FillFrame(r.get(), &rng, frame);
    SetAe(frame, &rng);
    QmAwbSetStatistics(&r->stats);
    RunMode(frame);
    AwbGain gain;
    int32_t kelvin;
    QmAwbGetWbGain(&gain);
    QmAwbGetColorTemp(&kelvin);
    h = Fnv(HashRecords(*r, h), &gain, sizeof(gain));
    h = Fnv(h, &kelvin, sizeof(kelvin));
  }
  printf("replay hash 0x%016llx\n", static_cast<unsigned long long>(h));
  EXPECT_EQ(h, static_cast<uint64_t>(AWB_REPLAY_HASH));
}

}  // namespace
