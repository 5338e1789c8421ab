// irhal-demo [LIBIRHAL]: plays the platform's infrared service against the
// consumer-infrared module, with a regular file standing in for the driver.

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "demo_support.h"
#include "library_loader.h"
#include "hardware/consumerir.h"

namespace {

constexpr const char* kDriverFile = "/sys/class/vtx/vtx_ir/ir_send";

consumerir_device_t* OpenTransmitter(hw_module_t* module) {
  hal_demo::Heading("open \"transmitter\" with the driver file present");
  hal_demo::Check(hal_demo::WriteFile(kDriverFile, ""), std::string("driver file ") + kDriverFile);
  hw_device_t* device = nullptr;
  const int result = module->methods->open(module, CONSUMERIR_TRANSMITTER, &device);
  hal_demo::Check(result == 0 && device != nullptr, "open returned " + std::to_string(result));
  return result == 0 ? reinterpret_cast<consumerir_device_t*>(device) : nullptr;
}

void ShowCarrierRange(consumerir_device_t* dev) {
  hal_demo::Heading("carrier frequencies");
  consumerir_freq_range_t ranges[4] = {};
  const int count = dev->get_carrier_freqs(dev, 4, ranges);
  printf("  %d of %d range(s): %d Hz to %d Hz\n", count, dev->get_num_carrier_freqs(dev),
         ranges[0].min, ranges[0].max);
  hal_demo::Check(count == 1 && ranges[0].min == 10000 && ranges[0].max == 60000,
                  "one range, 10000 to 60000 Hz");
}

void TransmitPattern(consumerir_device_t* dev, int carrier, const std::vector<int>& pattern,
                     const std::string& expected) {
  hal_demo::Heading("transmit at " + std::to_string(carrier) + " Hz, " +
                    std::to_string(pattern.size()) + " durations");
  hal_demo::WriteFile(kDriverFile, "");
  const int result = dev->transmit(dev, carrier, pattern.data(), static_cast<int>(pattern.size()));
  std::string line;
  hal_demo::ReadFile(kDriverFile, &line);
  printf("  driver received: \"%s\"\n", line.c_str());
  hal_demo::Check(result == 0 && line == expected,
                  "transmit returned " + std::to_string(result) + ", driver got \"" + expected + "\"");
}

void TransmitTooLong(consumerir_device_t* dev) {
  hal_demo::Heading("transmit a pattern whose text would not fit in 4096 bytes");
  hal_demo::WriteFile(kDriverFile, "");
  const std::vector<int> pattern(1000, 1000);
  const int result = dev->transmit(dev, 38000, pattern.data(), static_cast<int>(pattern.size()));
  std::string line;
  hal_demo::ReadFile(kDriverFile, &line);
  printf("  driver received %zu bytes\n", line.size());
  hal_demo::Check(result == -E2BIG && line.empty(), "refused with " + std::to_string(result));
}

void TransmitWithoutDriver(consumerir_device_t* dev) {
  hal_demo::Heading("transmit after the driver file has gone");
  unlink(kDriverFile);
  const int pattern[] = {500, 500};
  const int result = dev->transmit(dev, 38000, pattern, 2);
  hal_demo::Check(result == -ENOENT, "failed with " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  const int verdict = hal_demo::ReadDemoArgs("irhal-demo", argc, argv, IRHAL_SO, &path);
  if (verdict >= 0) return verdict;
  hal_demo::PrintLogLines();
  void* handle = hal_demo::LoadLibrary(path);
  if (handle == nullptr) return 1;
  auto* module = static_cast<hw_module_t*>(vtx_test::FindSymbol(handle, HAL_MODULE_INFO_SYM_AS_STR));
  if (module == nullptr) {
    printf("  FAILED: no module record HMI\n");
    return 1;
  }
  printf("module \"%s\": %s by %s, module API 0x%04x, HAL API 0x%04x\n", module->id, module->name,
         module->author, module->module_api_version, module->hal_api_version);

  consumerir_device_t* dev = OpenTransmitter(module);
  if (dev == nullptr) return 1;
  ShowCarrierRange(dev);
  TransmitPattern(dev, 38000, {9000, 4500, 560, 560, 560, 1690, 560}, "38000,9000,4500,560,560,560,1690,560");
  TransmitPattern(dev, 10000, {}, "10000,");
  TransmitTooLong(dev);
  TransmitWithoutDriver(dev);
  dev->common.close(&dev->common);

  printf("\n%s\n", hal_demo::ExitStatus() == 0 ? "irhal demo: all as expected" : "irhal demo: FAILED");
  return hal_demo::ExitStatus();
}
