// Cost of decoding one tracker report: time from Google Benchmark, retired
// user-space instructions from the CPU's counter where the kernel allows it.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "report_decode.h"
#include "report_format.h"
#include "tracker_report.h"

namespace {

// A counter of this thread's user-space instructions, or -1.
int OpenInstructionCounter() {
  perf_event_attr attr;
  // Fields left unset must be zero, as the kernel would take stray bytes for requested options or
  // reject them.
  memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  // Starts stopped, so the count begins at the ENABLE request in Measure and not during setup.
  attr.disabled = 1;
  // Leaving out the kernel keeps the figure to the decoder's own work and needs fewer rights.
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  // Process 0 with CPU -1 follows the calling thread on whichever CPU it runs; the second -1 means
  // no counter group.
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

long long ReadCounter(int fd) {
  long long value = 0;
  if (read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
  return value;
}

// The counter spans the whole loop and is divided by the iterations afterwards, so the loop's
// small overhead is part of each figure. Without a counter the time is still measured.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  int counter = OpenInstructionCounter();
  if (counter >= 0) {
    ioctl(counter, PERF_EVENT_IOC_RESET, 0);
    ioctl(counter, PERF_EVENT_IOC_ENABLE, 0);
  }
  for (auto _ : state) body();
  if (counter >= 0) {
    ioctl(counter, PERF_EVENT_IOC_DISABLE, 0);
    double perReport = static_cast<double>(ReadCounter(counter)) / state.iterations();
    state.counters["instructions"] = perReport;
    close(counter);
  } else {
    state.SetLabel("no instruction counter here");
  }
}

void BM_DecodeTrackerReport(benchmark::State& state) {
  std::vector<uint8_t> report = visorlab_test::BuildTrackerReport(visorlab_test::SampleTracker());
  TrackerSensors ts;
  Measure(state, [&] {
    // These barriers keep the compiler from computing the result once from known bytes or dropping
    // the decode as unused.
    benchmark::DoNotOptimize(report.data());
    benchmark::DoNotOptimize(Decode(&ts, report.data(), kReportSize));
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_DecodeTrackerReport);

// What the worker does with each tracker report before Java: classify, then decode.
void BM_ClassifyAndDecodeTrackerReport(benchmark::State& state) {
  std::vector<uint8_t> report = visorlab_test::BuildTrackerReport(visorlab_test::SampleTracker());
  TrackerSensors ts;
  Measure(state, [&] {
    benchmark::DoNotOptimize(report.data());
    if (CheckDataFormat(report.data(), kReportSize) == kMsgTrackerData) {
      benchmark::DoNotOptimize(DecodeSensorData(&ts, report.data(), kReportSize));
    }
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_ClassifyAndDecodeTrackerReport);

}  // namespace

BENCHMARK_MAIN();
