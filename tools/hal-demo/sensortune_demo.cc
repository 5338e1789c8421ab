// sensortune-demo [LIBSENSORTUNE]: plays the camera stack loading the imx240
// tuning block, first from the built-in data, then with a default file, then
// with a sub-module file as well, and shows the bytes that changed.

#include <stdio.h>
#include <string.h>

#include <string>

#include "chromatix_layout.h"
#include "demo_support.h"
#include "library_loader.h"

namespace {

using sensortune::ChromatixSubModuleBlock;
using sensortune::kMainBlockSize;

constexpr const char* kDefaultFile = "/system/lib/K41RA_chromatix_imx240_default.dat";
constexpr const char* kSubModuleFile = "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat";

using LoadChromatix = void* (*)();

void ShowBytes(const uint8_t* block, size_t offset, const char* what) {
  printf("  block[%5zu..] %-34s", offset, what);
  for (size_t i = 0; i < 8; ++i) printf(" %02x", block[offset + i]);
  printf("\n");
}

bool AllBytes(const uint8_t* p, size_t n, uint8_t value) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

const uint8_t* Load(LoadChromatix load) {
  printf("  load_chromatix():\n");
  return static_cast<const uint8_t*>(load());
}

void WithoutFiles(LoadChromatix load) {
  hal_demo::Heading("no override files: built-in default and built-in sub-modules");
  const uint8_t* block = Load(load);
  ShowBytes(block, 12, "ID 1 place (built-in default)");
  ShowBytes(block, 1444, "ID 27 place (built-in abf3 record)");
  ShowBytes(block, 17096, "ID 8 place (built-in gamma record)");
  hal_demo::Check(!AllBytes(block + 12, 32, 0) && AllBytes(block + 1444, 9556, 0) &&
                      AllBytes(block + 17096, 15452, 0),
                  "default pattern kept, the six built-in records applied");
}

void WithDefaultFile(LoadChromatix load) {
  hal_demo::Heading("default file of 71732 bytes (all 0xa5)");
  hal_demo::WriteFile(kDefaultFile, std::string(kMainBlockSize, '\xa5'));
  const uint8_t* block = Load(load);
  ShowBytes(block, 12, "ID 1 place (from the file)");
  ShowBytes(block, 17096, "ID 8 place (built-in gamma record)");
  hal_demo::Check(AllBytes(block + 12, 32, 0xa5) && AllBytes(block + 17096, 15452, 0),
                  "file replaced the default, built-in records applied on top");
}

void PutRecord(ChromatixSubModuleBlock* modules, int index, int32_t id, const char* version,
               int32_t flag, uint8_t fill) {
  sensortune::ChromatixModuleRecord& r = modules->records[index];
  r.module_id = id;
  snprintf(r.version, sizeof(r.version), "%s", version);
  r.flag = flag;
  memset(r.payload, fill, sizeof(r.payload));
}

void WithSubModuleFile(LoadChromatix load) {
  hal_demo::Heading("plus a sub-module file with four records");
  static ChromatixSubModuleBlock modules;
  modules.module_count = 4;
  PutRecord(&modules, 0, 1, "demo blk", 0, 0x11);
  modules.records[0].payload[20] = 0x2c;  // max_blk_increase = 300
  modules.records[0].payload[21] = 0x01;
  PutRecord(&modules, 1, 2, "demo flagged record v1", 1, 0x22);
  PutRecord(&modules, 2, 40, "not a module", 0, 0x33);
  PutRecord(&modules, 3, 5, "demo tovi", 0, 0x44);
  const uint32_t signature = 0x1234abcd;
  memcpy(modules.records[3].payload, &signature, sizeof(signature));
  hal_demo::WriteFile(kSubModuleFile,
                      std::string(reinterpret_cast<const char*>(&modules), sizeof(modules)));
  const uint8_t* block = Load(load);
  ShowBytes(block, 12, "ID 1 place (record 0)");
  ShowBytes(block, 72, "ID 2 place (record 1)");
  ShowBytes(block, 15504, "ID 5 place (record 3)");
  ShowBytes(block, 17096, "ID 8 place (file default kept)");
  hal_demo::Check(block[32] == 0x2c && block[33] == 0x01 && AllBytes(block + 72, 16, 0x22) &&
                      memcmp(block + 15504, &signature, 4) == 0 &&
                      AllBytes(block + 15508, 316, 0x44) && AllBytes(block + 17096, 15452, 0xa5),
                  "records 0, 1 and 3 patched, ID 40 skipped, built-in records not used");
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  const int verdict = hal_demo::ReadDemoArgs("sensortune-demo", argc, argv, SENSORTUNE_SO, &path);
  if (verdict >= 0) return verdict;
  hal_demo::PrintLogLines();
  void* handle = hal_demo::LoadLibrary(path);
  if (handle == nullptr) return 1;
  auto load = reinterpret_cast<LoadChromatix>(vtx_test::FindSymbol(handle, "load_chromatix"));
  if (load == nullptr) {
    printf("  FAILED: no load_chromatix\n");
    return 1;
  }
  WithoutFiles(load);
  WithDefaultFile(load);
  WithSubModuleFile(load);
  printf("\n%s\n",
         hal_demo::ExitStatus() == 0 ? "sensortune demo: all as expected" : "sensortune demo: FAILED");
  return hal_demo::ExitStatus();
}
