// Cost of the colour-matrix library's per-frame call sequence.
#include <benchmark/benchmark.h>

#include "accm_api.h"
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
void BM_WbAndCcmFrame(benchmark::State& state) {
  static unsigned char awbWork[1024];
  static AwbBlockStat blocks[16 * 16];
  for (int i = 0; i < 16 * 16; ++i) {
    const int32_t shade = 100 + (i * 37) % 400;
    blocks[i] = {(shade * 3 / 4) << 16, shade << 16, (shade * 2 / 3 + i % 50) << 16, 0};
  }
  AwbStatistics stats = {};
  stats.width = 16;
  stats.height = 16;
  stats.lastColumn = 15;
  stats.lastRow = 15;
  stats.blocks = AwbAddressOf(blocks);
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

}  // namespace

BENCHMARK_MAIN();
