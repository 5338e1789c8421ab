// Cost of one flash capture (the whole flash computation with its capture run on the 16 x 16
// grid) and of the group mix with the correction chain on a filled set of group accumulators.
#include <benchmark/benchmark.h>

#include <memory>

#include "awb_color_temp.h"
#include "awb_flash.h"
#include "awb_gain_correction.h"
#include "awb_group.h"
#include "awb_lifecycle.h"
#include "awb_status.h"

namespace {

struct Camera {
  alignas(8) uint8_t work[1024];
  AwbBlockStat flash[256];
  AwbBlockStat preFlash[256];
  int32_t codes[256];
  AwbStatusDebugInfo debug;
  AwbStatistics stats;
  AwbAeInfo noFlash;
  AwbAeInfo preFlashAe;
  int32_t matrix[9];
};

// A warm indoor scene under the flash: varied greyish and coloured blocks.
void Fill(AwbBlockStat* blocks, uint32_t seed, int32_t rPercent, int32_t bPercent) {
  for (int i = 0; i < 256; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int32_t g = 40 + static_cast<int32_t>((seed >> 8) % 400);
    const int32_t r = g * (rPercent + static_cast<int32_t>((seed >> 4) % 20)) / 100;
    const int32_t b = g * (bPercent + static_cast<int32_t>((seed >> 12) % 20)) / 100;
    blocks[i] = AwbBlockStat{r * 65536, g * 65536, b * 65536, 0};
  }
}

std::unique_ptr<Camera> MakeCamera() {
  std::unique_ptr<Camera> c(new Camera());
  c->stats.width = c->stats.height = 16;
  c->stats.lastColumn = c->stats.lastRow = 15;
  c->stats.blocks = AwbAddressOf(c->flash);
  Fill(c->flash, 1, 50, 60);
  Fill(c->preFlash, 2, 45, 55);
  const AwbGain unit{0x10000, 0x10000, 0x10000};
  QmAwbCreate(c->work, sizeof(c->work), &unit, &c->stats);
  QmAwbSetDebugInfo(c->codes, &c->debug);
  c->noFlash.words[3] = 0x10000;  // dim room, so the shot is stabilised too
  c->preFlashAe.words[3] = 0x20000;
  c->preFlashAe.words[8] = 120;
  for (int i = 0; i < 9; ++i) c->matrix[i] = (i % 4 == 0) ? 0x10000 : 0;
  const AwbGain ambient{0x20000, 0x10000, 0x18000};
  VTX_QmAwbSetAeInfo_for_NoFlash(&c->noFlash);
  VTX_QmAwbSetAeInfo_for_PreFlash(&c->preFlashAe);
  VTX_QmAwbSetBlockUnit_NoFlash(c->flash);
  VTX_QmAwbSetBlockUnit_PreFlash(c->preFlash);
  VTX_QmAwbSetAwbGain_NoFlash(&ambient);
  VTX_QmAwbSetCCM_NoFlash(c->matrix);
  return c;
}

void FlashCapture(benchmark::State& state) {
  std::unique_ptr<Camera> c = MakeCamera();
  AwbGain gain;
  int32_t ccm[9];
  for (auto _ : state) {
    VTX_Get_Flash_AWB_Gain(&gain);
    VTX_Get_Flash_CCM(ccm);
    benchmark::DoNotOptimize(gain);
    benchmark::DoNotOptimize(ccm);
  }
}
BENCHMARK(FlashCapture);

// The mix of every group and the corrections that follow it in an automatic run.
void GroupMixAndCorrections(benchmark::State& state) {
  std::unique_ptr<Camera> c = MakeCamera();
  QmAwbStatusGroupClear();
  for (int i = 0; i < 512; ++i) {
    const int32_t rgb[3] = {80 + i % 50, 160 + i % 30, 120 + i % 40};
    QmAwbStatusRGBSumAddition(i % 11, rgb, (i % 3) * 0x4000);
    QmAwbStatusSetGroupRatio(0x8000 + (i % 5) * 0x1000, i % 11);
  }
  AwbGain g;
  for (auto _ : state) {
    QmAwbGroupResetValidGroupCnt();
    QmAwbGroupGetWeightGain();
    QmAwbStatusGetCandidate(&g, 11);
    QmAwbGainLimitControl(&g, 0x50000);
    QmAwbLowTempGainControl(&g, 11);
    QmAwbLowBVGainControlCalculate(&g);
    QmAwbStatusSetCandidate(&g, 14);
    QmCTCalculateCT();
    QmAwbGainControlbyColorTemp(&g);
    QmAwbPreferColorGainControl(&g);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(GroupMixAndCorrections);

}  // namespace

BENCHMARK_MAIN();
