// Cost of one steady-state call of each signal-core stage, and of the comb
// priming (the worst single call). Each benchmark also reports the heap
// allocations made inside its timed loop, which must be 0.

#include <benchmark/benchmark.h>
#include <math.h>
#include <stddef.h>
#include <stdlib.h>

#include <atomic>

#include "channel.h"
#include "freqhop.h"
#include "freqtrack.h"
#include "hrm_settings.h"
#include "init_estimate.h"
#include "motion.h"
#include "numerics.h"
#include "pulseox23.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {
std::atomic<long> g_allocations{0};
}

// Every heap allocation of the process passes here (operator new included).
extern "C" void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}

namespace {

// The counter must see what operator new allocates, or allocs=0 means nothing.
const bool kCounterSeesNew = [] {
  const long before = g_allocations.load();
  int* probe = new int[16];
  benchmark::DoNotOptimize(probe);
  delete[] probe;
  if (g_allocations.load() == before) abort();
  return true;
}();

constexpr float kT = 0.01f;

// Runs the timed loop and records how many allocations it made.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  const long before = g_allocations.load();
  for (auto _ : state) body();
  state.counters["allocs"] = double(g_allocations.load() - before);
}

float Pulse(int n) { return float(0.7 + 0.01 * sin(2 * M_PI * 1.2 * kT * n)); }

// Channels filled with a second of pulse, as in steady operation.
void SteadyChannels(int samples) {
  hrs4400_part_type = 0;
  hrm_set_part_limits();
  channel_init(CHANNEL_IR, 45000.0f, 323, 1101);
  channel_init(CHANNEL_R, 40000.0f, 323, 1101);
  for (int n = 0; n < samples; ++n) {
    channel_frontend(channel_get_instance(CHANNEL_IR), Pulse(n) * 65535.0f, n, 323);
    channel_frontend(channel_get_instance(CHANNEL_R), Pulse(n) * 60000.0f, n, 323);
  }
}

void BM_ChannelFrontend(benchmark::State& state) {
  SteadyChannels(2000);
  channel_state* ch = channel_get_instance(CHANNEL_IR);
  int n = 2000;
  Measure(state, [&] {
    channel_frontend(ch, Pulse(n) * 65535.0f, n, 323);
    ++n;
  });
}
BENCHMARK(BM_ChannelFrontend);

void BM_ChannelStats(benchmark::State& state) {
  SteadyChannels(2000);
  channel_state* ch = channel_get_instance(CHANNEL_IR);
  Measure(state, [&] { benchmark::DoNotOptimize(channel_stats(ch, 1999, 1101, 301)); });
}
BENCHMARK(BM_ChannelStats);

void BM_HilbertFIR(benchmark::State& state) {
  hilbert_state h;
  hilbert_init(&h);
  int n = 0;
  Measure(state, [&] {
    hilbertFIR(&h, Pulse(n), n);
    ++n;
  });
}
BENCHMARK(BM_HilbertFIR);

void BM_Corrcoef(benchmark::State& state) {
  SteadyChannels(2000);
  hrs4400_part_type = int(state.range(0));
  const channel_state* ir = channel_get_instance(CHANNEL_IR);
  const channel_state* red = channel_get_instance(CHANNEL_R);
  Measure(state, [&] {
    benchmark::DoNotOptimize(
        corrcoef(ir->lp_ring, red->lp_ring, 323, 1999, 323, ir->dc_level, red->dc_level));
  });
}
BENCHMARK(BM_Corrcoef)->Arg(0)->Arg(4);

void BM_Agc(benchmark::State& state) {
  agc_state* s = agc_get_instance(CHANNEL_IR);
  agc_init(s);
  int n = 0;
  Measure(state, [&] { benchmark::DoNotOptimize(agc(50000.0f, s, n++)); });
}
BENCHMARK(BM_Agc);

void BM_AccelAndMotionFrontend(benchmark::State& state) {
  accel_init();
  motion_init();
  int n = 0;
  Measure(state, [&] {
    accel_frontend(0.3f, 1.0f, float(9.7 + 3 * sin(0.12 * n++)));
    benchmark::DoNotOptimize(motion_frontend(accel_get_instance()));
  });
}
BENCHMARK(BM_AccelAndMotionFrontend);

void BM_MotionCompFreqtrack(benchmark::State& state) {
  accel_init();
  motion_comp_init();
  accel_state* a = accel_get_instance();
  int n = 0;
  Measure(state, [&] {
    accel_frontend(0, 0, float(9.8 + 6 * sin(0.1257 * n++)));
    motion_comp_freqtrack(a, 0.08f, kT);
  });
}
BENCHMARK(BM_MotionCompFreqtrack);

void EngagedComb(bool primed) {
  motion_comp_init();
  set_comb_coefs(comb_b, comb_a, 0.0628f);
  motion_comp_get_instance()->engaged = 1;
  if (primed) {
    const float in[2] = {45000, 40000};
    float out[2];
    motion_comp(out, in, 2);
  }
}

void BM_MotionCompFiltering(benchmark::State& state) {
  EngagedComb(true);
  float in[2] = {45000, 40000}, out[2];
  int n = 0;
  Measure(state, [&] {
    in[0] = Pulse(n++) * 65535.0f;
    motion_comp(out, in, 2);
    benchmark::DoNotOptimize(out[0]);
  });
}
BENCHMARK(BM_MotionCompFiltering);

void BM_MotionCompPriming(benchmark::State& state) {
  EngagedComb(false);
  const float in[2] = {45000, 40000};
  float out[2];
  Measure(state, [&] {
    motion_comp_get_instance()->primed = 0;
    motion_comp(out, in, 2);
    benchmark::DoNotOptimize(out[0]);
  });
}
BENCHMARK(BM_MotionCompPriming)->Unit(benchmark::kMicrosecond);

void BM_Pulseox23Eke(benchmark::State& state) {
  pulseox23_state* s = pulseox23_get_instance();
  pulseox23_eke_init(s, 0.075f);
  int n = 0;
  Measure(state, [&] {
    const double w = 0.0754 * n++;
    const float z[2] = {float(cos(w)), float(sin(w))};
    s->eke.Q[2 * 9 + 2] = 1e-8f;
    benchmark::DoNotOptimize(pulseox23_eke(s, z, kT, 0, 1.25f));
  });
}
BENCHMARK(BM_Pulseox23Eke);

void BM_FreqtrackEke(benchmark::State& state) {
  freqtrack_state t = {};
  freqtrack_init(&t, kFreqtrackOmegaLo, kFreqtrackOmegaHi);
  t.eke.x[3] = 9.8f;
  int n = 0;
  Measure(state, [&] {
    const float z = float(9.8 + 5 * sin(0.1257 * n++));
    benchmark::DoNotOptimize(freqtrack_eke(&t, &z, kT));
  });
}
BENCHMARK(BM_FreqtrackEke);

void BM_DetectFreqhop(benchmark::State& state) {
  pulseox23_state* s = pulseox23_get_instance();
  pulseox23_eke_init(s, 0.075f);
  int n = 1;
  Measure(state, [&] { benchmark::DoNotOptimize(detect_freqhop(s->freqhop, s, 0.5f, n++, 0)); });
}
BENCHMARK(BM_DetectFreqhop);

// The start-up estimate at its largest window (once per second at most).
void BM_AutocorrPeakFreq(benchmark::State& state) {
  channel_state* ir = channel_get_instance(CHANNEL_IR);
  for (int t = 0; t < 1101; ++t) ir->detrended_ring[t] = float(sin(2 * M_PI * t / 60.0));
  Measure(state, [&] { benchmark::DoNotOptimize(autocorr_peak_freq(ir, 1100, int(state.range(0)))); });
}
BENCHMARK(BM_AutocorrPeakFreq)->Arg(400)->Arg(1100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
