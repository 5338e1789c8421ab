// Cost of the colour-matrix library's per-frame call sequence.
#include <benchmark/benchmark.h>

#include "accm_api.h"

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

}  // namespace

BENCHMARK_MAIN();
