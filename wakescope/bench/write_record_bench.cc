// writeRecord in a phone root of its own: the stamp read from /proc/uptime,
// the formatting and either the copy into the buffer or a flush to the file.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "event_log.h"
#include "files.h"
#include "sandbox.h"

namespace {

void SetUptimeText(const char* text) { vtx_test::WriteFile("/proc/uptime", text); }

// Stamps stay within 60 s of the last flush; a flush only every 8 KiB.
void BM_WriteRecordBuffered(benchmark::State& state) {
  SetUptimeText("10.00 0.00\n");
  for (auto _ : state) writeRecord(106, "PowerManagerService.Display\n");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRecordBuffered);

// Every record comes 60 s or more after the last flush: one flush per record.
void BM_WriteRecordFlushing(benchmark::State& state) {
  double uptime = 1000.0;
  char text[64];
  for (auto _ : state) {
    state.PauseTiming();
    uptime += 60.0;
    snprintf(text, sizeof(text), "%.2f 0.00\n", uptime);
    SetUptimeText(text);
    state.ResumeTiming();
    writeRecord(106, "PowerManagerService.Display\n");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRecordFlushing);

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!vtx_test::EnterSandbox(&why)) {
    fprintf(stderr, "cannot enter the sandbox: %s\n", why.c_str());
    return 1;
  }
  // The writer's own cost: its log lines are dropped rather than printed.
  __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
  vtx_test::MakeDirs("/data/log");
  if (openEventLog() < 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
