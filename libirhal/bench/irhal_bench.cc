// Cost of one transmit request (text, open, write, close) against a tmpfs
// file standing in for the driver. Needs the phone root (scripts/sandbox-run).

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "hardware/consumerir.h"
#include "library_loader.h"

namespace {

consumerir_device_t* OpenDevice() {
  static consumerir_device_t* dev = [] () -> consumerir_device_t* {
    // The module's own cost: its log lines are dropped rather than printed.
    __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
    mkdir("/sys/class/vtx", 0755);
    mkdir("/sys/class/vtx/vtx_ir", 0755);
    const int fd = open("/sys/class/vtx/vtx_ir/ir_send", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    close(fd);
    auto* module = static_cast<hw_module_t*>(vtx_test::FindSymbol(vtx_test::LoadLibrary(IRHAL_SO), "HMI"));
    hw_device_t* device = nullptr;
    if (!module || module->methods->open(module, CONSUMERIR_TRANSMITTER, &device) != 0) return nullptr;
    return reinterpret_cast<consumerir_device_t*>(device);
  }();
  return dev;
}

void BM_Transmit(benchmark::State& state) {
  consumerir_device_t* dev = OpenDevice();
  if (dev == nullptr) {
    state.SkipWithError("no driver file: run inside scripts/sandbox-run");
    return;
  }
  const std::vector<int> pattern(static_cast<size_t>(state.range(0)), 560);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dev->transmit(dev, 38000, pattern.data(), static_cast<int>(pattern.size())));
  }
}
BENCHMARK(BM_Transmit)->Arg(0)->Arg(68)->Arg(800);

}  // namespace

BENCHMARK_MAIN();
