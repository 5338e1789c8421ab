// Cost of the colour-matrix library's per-frame call sequence.
#include <benchmark/benchmark.h>

#include "accm_api.h"
#include "awb_flash.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"

namespace {

// One frame as the camera stack calls it: the inputs, then the matrix.
void BM_AccmFrame(benchmark::State& state) {
  AccmWorkData work;
  QmAccmCreate(&work, sizeof work, 0);
  const int32_t bvs[4] = {5 * 0x10000, 0x38000, -0x8000, -8 * 0x10000};
  const AwbGain gains[4] = {{0x1DE48, 0x10000, 0x16A84}, {0x18000, 0x10000, 0x1C000},
                            {0x12000, 0x10000, 0x28000}, {0x22000, 0x10000, 0x14000}};
  int32_t ccm[9];
  unsigned i = 0;
  for (auto _ : state) {
    QmAccmSetInputAll(&gains[i & 3], 0, 0, 0, bvs[i & 3], (i & 4) ? 0x10000 : 0x12000);
    QmAccmCalcCCM(ccm);
    benchmark::DoNotOptimize(ccm);
    ++i;
  }
}
BENCHMARK(BM_AccmFrame);

// White balance and colour matrix together for one live-view frame of the
// largest grid (16 x 16 blocks here, the flash path's grid): the per-frame goal.
struct Grid {
  AwbBlockStat blocks[16 * 16];
  AwbStatistics stats;
};

// A 16 x 16 grid of warm, varied blocks; `lift` brightens it (a flash frame).
void FillGrid(Grid* g, int32_t lift) {
  for (int i = 0; i < 16 * 16; ++i) {
    const int32_t shade = 100 + (i * 37) % 400 + lift;
    g->blocks[i] = {(shade * 3 / 4) << 16, shade << 16, (shade * 2 / 3 + i % 50) << 16, 0};
  }
  g->stats = {};
  g->stats.width = 16;
  g->stats.height = 16;
  g->stats.lastColumn = 15;
  g->stats.lastRow = 15;
  g->stats.blocks = AwbAddressOf(g->blocks);
}

void BM_WbAndCcmFrame(benchmark::State& state) {
  static unsigned char awbWork[1024];
  static Grid grid;
  FillGrid(&grid, 0);
  const AwbStatistics& stats = grid.stats;
  AwbAeInfo ae = {};
  ae.words[3] = 0x50000;
  ae.words[8] = 256;
  const AwbGain adjust = {0x10000, 0x10000, 0x10000};
  QmAwbCreate(awbWork, sizeof awbWork, &adjust, &stats);
  AccmWorkData work;
  QmAccmCreate(&work, sizeof work, 0);
  AwbGain gain;
  int32_t kelvin;
  int32_t ccm[9];
  for (auto _ : state) {
    QmAwbSetAeInfo(&ae);
    QmAwbSetStatistics(&stats);
    QmAwbMainLiveView();
    QmAwbGetWbGain(&gain);
    QmAwbGetColorTemp(&kelvin);
    QmAccmSetInputAll(&gain, 0, 0, 0, ae.words[3], 0x10000);
    QmAccmCalcCCM(ccm);
    benchmark::DoNotOptimize(ccm);
  }
}
BENCHMARK(BM_WbAndCcmFrame);

// One flash still after its no-flash and pre-flash inputs: the gain and the matrix.
void BM_FlashCapture(benchmark::State& state) {
  static unsigned char awbWork[1024];
  static Grid ambient, flash;
  static int32_t codes[16 * 16];
  static AwbStatusDebugInfo debug;
  FillGrid(&ambient, 0);
  FillGrid(&flash, 150);
  const AwbGain adjust = {0x10000, 0x10000, 0x10000};
  QmAwbCreate(awbWork, sizeof awbWork, &adjust, &flash.stats);
  QmAwbSetDebugInfo(codes, &debug);
  AwbAeInfo noFlash = {}, preFlash = {};
  noFlash.words[3] = 0x18000;  // BV 1.5: dark enough for the shot-to-shot stabilisation
  noFlash.words[8] = 256;
  preFlash = noFlash;
  preFlash.words[3] = 0x38000;
  const AwbGain gain = {0x1C000, 0x10000, 0x18000};
  const int32_t ccm[9] = {0x18000, -0x6000, -0x2000, -0x3000, 0x14000, -0x1000, 0, -0x8000, 0x18000};
  VTX_QmAwbSetAeInfo_for_NoFlash(&noFlash);
  VTX_QmAwbSetBlockUnit_NoFlash(ambient.blocks);
  VTX_QmAwbSetAwbGain_NoFlash(&gain);
  VTX_QmAwbSetCCM_NoFlash(ccm);
  VTX_QmAwbSetAeInfo_for_PreFlash(&preFlash);
  VTX_QmAwbSetBlockUnit_PreFlash(flash.blocks);
  AwbGain out;
  int32_t matrix[9];
  for (auto _ : state) {
    VTX_Get_Flash_AWB_Gain(&out);
    VTX_Get_Flash_CCM(matrix);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_FlashCapture);

}  // namespace

BENCHMARK_MAIN();
