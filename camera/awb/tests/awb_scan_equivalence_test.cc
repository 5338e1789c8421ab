// The statistics scans, the block division and the colour angle over
// wide-ranging frames, preset gains and design-table variations, hashed after every
// step. The hashes were taken from the plain, step-by-step implementation of
// these functions: a faster one must give every bit alike, on the 64-bit host
// and on 32-bit ARM.
//
// One test per process: the quarter-scan phase lives as long as the library.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include "awb_division.h"
#include "awb_fixed_point.h"
#include "awb_lifecycle.h"
#include "awb_preset_gain.h"
#include "awb_record_hash.h"
#include "awb_stats.h"
#include "awb_status.h"
#include "awb_zone.h"

namespace {

using awb_test::Fnv;
using awb_test::Lcg;

constexpr int kWidth = 24;
constexpr int kHeight = 20;
constexpr int kFrames = 600;
constexpr int kSingleBlocks = 48;
constexpr int32_t kOne = 0x10000;

struct Bench {
  alignas(8) uint8_t work[1024];
  AwbDesignData design;
  AwbBlockStat blocks[kWidth * kHeight];
  AwbStatistics stats;
  int32_t codes[kWidth * kHeight];
  AwbStatusDebugInfo debug;
};

// Any 32-bit word from two 24-bit values.
uint32_t Word(Lcg* rng) { return rng->Next() << 8 ^ rng->Next(); }
// True with a chance of one in n.
bool OneIn(Lcg* rng, int n) { return rng->Next() % static_cast<uint32_t>(n) == 0; }

uint64_t FnvWord(uint64_t h, int32_t v) { return Fnv(h, &v, sizeof(v)); }

// Exposure and status words without the two debug addresses, and the zone
// state.
uint64_t HashState(const Bench& b, uint64_t h) {
  h = Fnv(h, b.work + kAwbExposureOffset, sizeof(AwbExposureInfo));
  const AwbStatusInfo* s = reinterpret_cast<const AwbStatusInfo*>(b.work + kAwbStatusOffset);
  h = Fnv(h, s, offsetof(AwbStatusInfo, blockGroupCategory));
  h = FnvWord(h, s->captureMode);
  h = FnvWord(h, QmAwbZoneGetDegree());
  return FnvWord(h, QmAwbZoneGetNumber());
}

// A Q16 gain component between lo and hi.
int32_t Gain(Lcg* rng, double lo, double hi) {
  return rng->Range(static_cast<int32_t>(lo * kOne), static_cast<int32_t>(hi * kOne));
}

// Tables of the division and the zones moved about: switches, group maps with
// groups beyond the last, thresholds, margins, sectors and the degree map.
void VaryDesign(AwbDesignData* d, Lcg* rng) {
  *d = gstAwbDesignData;
  AwbDivisionParam& p = d->division;
  p.skySwitch = rng->Range(0, 2);
  p.greenSwitch = rng->Range(0, 2);
  p.middleConversionSwitch = rng->Range(0, 2);
  p.darkConversionSwitch = rng->Range(0, 2);
  d->quarterScan = rng->Range(0, 1);
  if (OneIn(rng, 2)) {
    for (AwbGroupMap* map : {&p.middleMap, &p.brightMap, &p.darkMap})
      for (auto& zone : *map)
        for (uint8_t& g : zone) g = static_cast<uint8_t>(OneIn(rng, 9) ? rng->Next() : g);
  }
  if (OneIn(rng, 2)) {
    for (int z = 0; z < kAwbZoneCount; ++z) {
      p.highLum[z] = rng->Range(-50, 3000);
      p.margin[z][0] = Gain(rng, 0.8, 1.3);
      p.margin[z][1] = Gain(rng, 0.7, 1.2);
      for (int i = 0; i < p.lowLum[z].count; ++i) p.lowLum[z].points[i].y = rng->Range(-50, 900);
    }
    p.skyLumLow = rng->Range(0, 300);
    p.skyLumHigh = rng->Range(200, 2000);
    p.greenLumLow = rng->Range(0, 100);
    p.greenLumHigh = rng->Range(50, 600);
    p.middleSpan = Gain(rng, 0.5, 2.0);
    p.darkSpan = Gain(rng, 0.5, 2.0);
  }
  if (OneIn(rng, 3)) {
    // Sectors shifted, some empty or reversed.
    for (auto& sector : d->zone.sector) {
      sector[0] += rng->Range(-20, 20);
      sector[1] = OneIn(rng, 6) ? sector[0] - rng->Range(0, 3) : sector[1] + rng->Range(-20, 20);
    }
    for (uint8_t& z : d->zone.degreeMap)
      z = OneIn(rng, 12) ? static_cast<uint8_t>(rng->Range(0, 12)) : z;
  }
}

void Reinitialise(Bench* b, Lcg* rng) {
  VaryDesign(&b->design, rng);
  // Base gains far beyond the tuned ones make the colour values wrap.
  const bool extreme = OneIn(rng, 4);
  const AwbGain base{Gain(rng, 0.3, extreme ? 20.0 : 3.0), kOne,
                     Gain(rng, 0.3, extreme ? 20.0 : 3.0)};
  const AwbGain adjust{Gain(rng, 0.6, 1.4), Gain(rng, 0.96, 1.04), Gain(rng, 0.6, 1.4)};
  ASSERT_EQ(QmAwbInitialize(&b->design, sizeof(b->design), 0, 0, &base, &adjust), 1);
}

// One block: values of a lit scene, near-neutral ones (before or after the
// preset gain), or any 32-bit words.
AwbBlockStat RandomBlock(Lcg* rng, int kind) {
  const int32_t fraction = rng->Range(0, 0xFFFF);
  switch (kind) {
    case 4: {
      AwbGain preset;
      QmAwbPGainGetPresetGain(&preset);
      const int64_t g = rng->Range(0, 3000);
      const int32_t r = static_cast<int32_t>(g * kOne / (preset.r > 0 ? preset.r : kOne));
      const int32_t b = static_cast<int32_t>(g * kOne / (preset.b > 0 ? preset.b : kOne));
      return AwbBlockStat{(r + rng->Range(-4, 4)) * kOne, static_cast<int32_t>(g) * kOne,
                          (b + rng->Range(-4, 4)) * kOne, 0};
    }
    case 0: {
      const int32_t g = rng->Range(0, 1200);
      const int32_t r = g * rng->Range(200, 1200) / 1000, b = g * rng->Range(200, 1400) / 1000;
      return AwbBlockStat{r << 16 | fraction, g << 16 | fraction, b << 16 | fraction, 0};
    }
    case 1: {
      const int32_t g = rng->Range(0, 4000);
      return AwbBlockStat{(g + rng->Range(-8, 8)) * kOne, g * kOne, (g + rng->Range(-8, 8)) * kOne,
                          0};
    }
    case 2:
      return AwbBlockStat{static_cast<int32_t>(Word(rng)), static_cast<int32_t>(Word(rng)),
                          static_cast<int32_t>(Word(rng)), 0};
    default: {
      const int32_t v[] = {0, 1, -1, 0x7FFF, -0x8000, 175, 600, 45, 165};
      const int n = sizeof(v) / sizeof(v[0]);
      return AwbBlockStat{v[rng->Range(0, n - 1)] * kOne, v[rng->Range(0, n - 1)] * kOne,
                          v[rng->Range(0, n - 1)] * kOne, 0};
    }
  }
}

void FillFrame(Bench* b, Lcg* rng, int frame) {
  const int kind = frame % 5;
  for (AwbBlockStat& block : b->blocks) block = RandomBlock(rng, OneIn(rng, 8) ? 3 : kind);
  AwbStatistics& s = b->stats;
  memset(&s, 0, sizeof(s));
  s.width = OneIn(rng, 10) ? rng->Range(0, kWidth) : kWidth;
  s.height = OneIn(rng, 10) ? rng->Range(0, kHeight) : kHeight;
  s.firstColumn = OneIn(rng, 3) ? rng->Range(-1, 6) : 0;
  s.firstRow = OneIn(rng, 3) ? rng->Range(-1, 6) : 0;
  s.lastColumn = OneIn(rng, 3) ? rng->Range(0, kWidth + 4) : s.width - 1;
  s.lastRow = OneIn(rng, 3) ? rng->Range(0, kHeight + 4) : s.height - 1;
  s.blocks = AwbAddressOf(b->blocks);
  AwbAeInfo ae{};
  ae.words[3] = rng->Range(-6 * kOne, 12 * kOne);
  ae.words[8] = OneIn(rng, 20) ? 0 : rng->Range(1, 1000);
  ae.words[12] = rng->Range(0, 4 * kOne);
  QmAwbSetAeInfo(&ae);
  QmAwbSetStatistics(&b->stats);
  QmAwbStatusSetCapture(rng->Range(0, 3));
}

// Blocks divided one at a time through the exported steps, with colour triples
// of their own (not necessarily those of the block).
uint64_t SingleBlocks(Bench* b, Lcg* rng, uint64_t h) {
  QmAwbStatusGroupClear();
  QmAwbDivisionSetup();
  QmAwbZoneSetBlackCarbonThreshold();
  for (int i = 0; i < kSingleBlocks; ++i) {
    const AwbBlockStat block = RandomBlock(rng, i % 5);
    AwbColor color;
    QmAwbStatsConvertColor(&color, block.r >> 16, block.g >> 16, block.b >> 16);
    if (OneIn(rng, 4))
      color = AwbColor{rng->Range(-300, 300), rng->Range(-300, 300), rng->Range(0, 3000)};
    QmAwbZoneCalc(&color);
    h = FnvWord(h, QmAwbDivisionCalculate(&color, block.r >> 16, block.g >> 16, block.b >> 16));
  }
  return HashState(*b, h);
}

TEST(AwbScanEquivalence, ScansAndSingleBlocksOverWideRangingFrames) {
  std::unique_ptr<Bench> b(new Bench());
  const AwbGain unit{kOne, kOne, kOne};
  ASSERT_EQ(QmAwbCreate(b->work, sizeof(b->work), &unit, nullptr), 1);
  QmAwbSetDebugInfo(b->codes, &b->debug);
  Lcg rng{20261218};
  uint64_t h = 0xCBF29CE484222325ull;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % 6 == 0) Reinitialise(b.get(), &rng);
    FillFrame(b.get(), &rng, frame);
    memset(b->codes, 0xA5, sizeof(b->codes));
    switch (rng.Range(0, 2)) {
      case 0:
        QmAwbStatsCalculateAuto(nullptr);
        break;
      case 1:
        QmAwbStatsCalculateAutoQuarter(nullptr);
        break;
      default:
        QmAwbStatsCalculateAutoLiveview(nullptr);
        break;
    }
    h = Fnv(HashState(*b, h), b->codes, sizeof(b->codes));
    if (frame % 5 == 0) h = SingleBlocks(b.get(), &rng, h);
  }
  printf("scan hash 0x%016llx\n", static_cast<unsigned long long>(h));
  EXPECT_EQ(h, static_cast<uint64_t>(AWB_SCAN_HASH));
}

// Angles of every point of a square around the origin, and of random points of
// every magnitude (the large ones need more than 32 bits in the quotient).
TEST(AwbScanEquivalence, ColourAngles) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (int32_t x = -70; x <= 70; ++x)
    for (int32_t y = -70; y <= 70; ++y) h = FnvWord(h, QmAwbGetXYtoDegree(x, y));
  Lcg rng{99};
  for (int i = 0; i < 400000; ++i) {
    const int shift = rng.Range(0, 31);
    const int32_t x = static_cast<int32_t>(Word(&rng)) >> shift;
    const int32_t y =
        static_cast<int32_t>(Word(&rng)) >> (OneIn(&rng, 2) ? shift : rng.Range(0, 31));
    h = FnvWord(h, QmAwbGetXYtoDegree(x, y));
  }
  printf("angle hash 0x%016llx\n", static_cast<unsigned long long>(h));
  EXPECT_EQ(h, static_cast<uint64_t>(AWB_ANGLE_HASH));
}

}  // namespace
