// One live-view frame as the camera stack runs it (AE record, statistics, entry
// point, two getters) on a 64 x 48 and on a 16 x 16 grid, with the full and the quarter scan.
#include <benchmark/benchmark.h>

#include <memory>

#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_stats.h"

namespace {

// A large statistics grid, beside the 16 x 16 grid the flash path and its block
// codes assume (the frame size the per-frame budget is set for).
constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Frame {
  alignas(8) uint8_t work[1024];
  AwbDesignData design;
  AwbBlockStat blocks[kWidth * kHeight];
  AwbStatistics stats;
  AwbAeInfo ae;
};

// A daylight scene: mostly neutral and green-ish blocks with some blue sky and
// warm highlights, so every band and most zones are visited.
std::unique_ptr<Frame> MakeFrame(bool quarter, int width = kWidth, int height = kHeight) {
  std::unique_ptr<Frame> f(new Frame());
  f->design = gstAwbDesignData;
  f->design.quarterScan = quarter ? 1 : 0;
  const AwbGain unit{0x10000, 0x10000, 0x10000};
  QmAwbCreate(f->work, sizeof(f->work), &unit, nullptr);
  const AwbGain base = f->design.preset.baseGain;
  QmAwbInitialize(&f->design, sizeof(f->design), 0, 0, &base, &unit);
  uint32_t seed = 1;
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int32_t g = 60 + static_cast<int32_t>((seed >> 8) % 600);
    const int32_t r = g * (480 + static_cast<int32_t>((seed >> 4) % 200)) / 1000;
    const int32_t b = g * (620 + static_cast<int32_t>((seed >> 12) % 300)) / 1000;
    f->blocks[i] = AwbBlockStat{r * 65536, g * 65536, b * 65536, 0};
  }
  f->stats.width = width;
  f->stats.height = height;
  f->stats.lastColumn = width - 1;
  f->stats.lastRow = height - 1;
  f->stats.blocks = AwbAddressOf(f->blocks);
  f->ae.words[3] = 7 * 65536;
  f->ae.words[8] = 330;
  return f;
}

void LiveViewFrame(benchmark::State& state) {
  std::unique_ptr<Frame> f = MakeFrame(state.range(0) != 0, static_cast<int>(state.range(1)),
                                       static_cast<int>(state.range(2)));
  AwbGain gain;
  int32_t kelvin = 0;
  for (auto _ : state) {
    QmAwbSetAeInfo(&f->ae);
    QmAwbSetStatistics(&f->stats);
    QmAwbMainLiveView();
    QmAwbGetWbGain(&gain);
    QmAwbGetColorTemp(&kelvin);
    benchmark::DoNotOptimize(gain);
    benchmark::DoNotOptimize(kelvin);
  }
  state.SetLabel(state.range(0) ? "quarter scan" : "full scan");
}
BENCHMARK(LiveViewFrame)
    ->Args({0, kWidth, kHeight})
    ->Args({1, kWidth, kHeight})
    ->Args({0, 16, 16})
    ->Args({1, 16, 16});

void QuarterScan(benchmark::State& state) {
  std::unique_ptr<Frame> f = MakeFrame(true);
  QmAwbSetAeInfo(&f->ae);
  QmAwbSetStatistics(&f->stats);
  for (auto _ : state) QmAwbStatsCalculateAutoQuarter(nullptr);
}
BENCHMARK(QuarterScan);

void FullScan(benchmark::State& state) {
  std::unique_ptr<Frame> f = MakeFrame(false);
  QmAwbSetAeInfo(&f->ae);
  QmAwbSetStatistics(&f->stats);
  for (auto _ : state) QmAwbStatsCalculateAuto(nullptr);
}
BENCHMARK(FullScan);

}  // namespace

BENCHMARK_MAIN();
