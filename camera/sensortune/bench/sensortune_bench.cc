// Cost of load_chromatix with the built-in data only and with both override
// files present. Needs the phone root (scripts/sandbox-run).

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "library_loader.h"

namespace {

constexpr const char* kDefaultFile = "/system/lib/K41RA_chromatix_imx240_default.dat";
constexpr const char* kSubModuleFile = "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat";

using LoadChromatix = void* (*)();

LoadChromatix Loader() {
  static LoadChromatix load = [] {
    // The module's own cost: its log lines are dropped rather than printed.
    __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
    return vtx_test::FindEntry<LoadChromatix>(vtx_test::LoadLibrary(SENSORTUNE_SO), "load_chromatix");
  }();
  return load;
}

bool WriteFile(const char* path, const std::string& data) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  close(fd);
  return ok;
}

void Run(benchmark::State& state) {
  LoadChromatix load = Loader();
  if (load == nullptr) {
    state.SkipWithError("cannot load " SENSORTUNE_SO);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(load());
}

void BM_LoadBuiltIn(benchmark::State& state) {
  unlink(kDefaultFile);
  unlink(kSubModuleFile);
  Run(state);
}
BENCHMARK(BM_LoadBuiltIn);

void BM_LoadWithOverrideFiles(benchmark::State& state) {
  std::string modules(790812, '\0');
  modules[8] = 6;  // six records, all with ID 1
  for (int i = 0; i < 6; ++i) modules[12 + 26360 * i] = 1;
  if (!WriteFile(kDefaultFile, std::string(71732, '\x5a')) || !WriteFile(kSubModuleFile, modules)) {
    state.SkipWithError("no /system/lib: run inside scripts/sandbox-run");
    return;
  }
  Run(state);
}
BENCHMARK(BM_LoadWithOverrideFiles);

}  // namespace

BENCHMARK_MAIN();
