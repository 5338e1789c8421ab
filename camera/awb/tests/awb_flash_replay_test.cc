// A fixed sequence of flash shots, hashed after each: the same on the 64-bit host and on
// 32-bit ARM, so the flash path computes bit for bit alike there.
//
// When the flash algorithm or tuning changes on purpose, the test prints the new hash;
// check that host and armhf agree on it before taking it over.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdio.h>

#include <memory>

#include "awb_flash.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"

namespace {

constexpr int kShots = 24;
constexpr int32_t kOne = 0x10000;

struct Shot {
  alignas(8) uint8_t work[1024];
  AwbBlockStat flash[256];
  AwbBlockStat preFlash[256];
  AwbStatistics stats;
  int32_t codes[256];
  AwbStatusDebugInfo debug;
  AwbAeInfo noFlashAe;
  AwbAeInfo preFlashAe;
};

// Deterministic 32-bit generator, the same on every ABI.
struct Lcg {
  uint32_t state;
  int32_t Range(int32_t lo, int32_t hi) {
    state = state * 1664525u + 1013904223u;
    return lo + static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(hi - lo + 1));
  }
};

// A scene tinted by a light (per mille of G for R and B) at a brightness level.
void Fill(AwbBlockStat* blocks, Lcg* rng, int32_t lightR, int32_t lightB, int32_t level) {
  for (int i = 0; i < 256; ++i) {
    const int32_t g = level * rng->Range(5, 100) / 100;
    const int32_t r = g * (lightR + rng->Range(-60, 60)) / 1000;
    const int32_t b = g * (lightB + rng->Range(-60, 60)) / 1000;
    blocks[i] = AwbBlockStat{r * 65536, g * 65536, b * 65536, 0};
  }
}

// Each shot: a new ambient state and pre-flash frame, dark and bright scenes in turn.
void SetUpShot(Shot* s, Lcg* rng, int shot) {
  const int32_t ambientR = 350 + (shot * 41) % 500;
  const int32_t ambientB = 900 - (shot * 29) % 500;
  Fill(s->flash, rng, (ambientR + 560) / 2, (ambientB + 700) / 2, 80 + (shot * 67) % 500);
  Fill(s->preFlash, rng, (ambientR + 560) / 2, (ambientB + 700) / 2, 60 + (shot * 31) % 400);
  s->noFlashAe = AwbAeInfo{};
  s->noFlashAe.words[3] = rng->Range(-6 * kOne, 8 * kOne);
  s->preFlashAe = AwbAeInfo{};
  s->preFlashAe.words[3] = s->noFlashAe.words[3] + rng->Range(-kOne / 4, 3 * kOne);
  s->preFlashAe.words[8] = 120 + rng->Range(0, 200);
  s->preFlashAe.words[9] = shot % 6 == 4 ? 1 : 0;
  s->preFlashAe.words[10] = shot % 5 == 2 ? 1 : 0;
  s->preFlashAe.words[11] = shot % 9 == 8 ? 1 : 0;
  s->preFlashAe.words[12] = rng->Range(0, 2 * kOne);
  VTX_QmAwbSetAeInfo_for_NoFlash(&s->noFlashAe);
  VTX_QmAwbSetAeInfo_for_PreFlash(&s->preFlashAe);
  VTX_QmAwbSetBlockUnit_NoFlash(s->flash);
  VTX_QmAwbSetBlockUnit_PreFlash(s->preFlash);
  const AwbGain ambient{kOne * 1000 / ambientR, kOne, kOne * 1000 / ambientB};
  VTX_QmAwbSetAwbGain_NoFlash(&ambient);
  int32_t m[9];
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0 ? kOne : 0) + rng->Range(-0x1000, 0x1000);
  VTX_QmAwbSetCCM_NoFlash(m);
}

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Exposure and status words, without the two debug addresses (they differ by process and ABI).
uint64_t HashRecords(const Shot& s, uint64_t h) {
  const AwbExposureInfo* e = reinterpret_cast<const AwbExposureInfo*>(s.work + kAwbExposureOffset);
  const AwbStatusInfo* st = reinterpret_cast<const AwbStatusInfo*>(s.work + kAwbStatusOffset);
  h = Fnv(h, e, sizeof(*e));
  h = Fnv(h, st, offsetof(AwbStatusInfo, blockGroupCategory));
  return Fnv(h, &st->captureMode, sizeof(st->captureMode));
}

TEST(AwbFlashReplay, GainMatrixAndRecordsHashOverAShotSequence) {
  std::unique_ptr<Shot> s(new Shot());
  s->stats.width = s->stats.height = 16;
  s->stats.lastColumn = s->stats.lastRow = 15;
  s->stats.blocks = AwbAddressOf(s->flash);
  const AwbGain adjust{0x10500, kOne, 0xF800};
  ASSERT_EQ(QmAwbCreate(s->work, sizeof(s->work), &adjust, &s->stats), 1);
  QmAwbSetDebugInfo(s->codes, &s->debug);
  Lcg rng{2024};
  uint64_t h = 0xCBF29CE484222325ull;
  for (int shot = 0; shot < kShots; ++shot) {
    SetUpShot(s.get(), &rng, shot);
    AwbGain gain;
    int32_t ccm[9];
    ASSERT_EQ(VTX_Get_Flash_AWB_Gain(&gain), 1);
    VTX_Get_Flash_CCM(ccm);
    h = Fnv(HashRecords(*s, h), &gain, sizeof(gain));
    h = Fnv(h, ccm, sizeof(ccm));
    h = Fnv(h, s->codes, sizeof(s->codes));
  }
  printf("flash replay hash 0x%016llx\n", static_cast<unsigned long long>(h));
  EXPECT_EQ(h, static_cast<uint64_t>(AWB_FLASH_REPLAY_HASH));
}

}  // namespace
