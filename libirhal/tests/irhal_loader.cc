#include "irhal_loader.h"

#include <dlfcn.h>

namespace irhal_test {
namespace {

void* g_handle = nullptr;

}  // namespace

hw_module_t* LoadIrModule(std::string* why) {
  if (g_handle == nullptr) g_handle = dlopen(IRHAL_SO, RTLD_NOW | RTLD_LOCAL);
  if (g_handle == nullptr) {
    *why = dlerror();
    return nullptr;
  }
  auto* module = static_cast<hw_module_t*>(dlsym(g_handle, HAL_MODULE_INFO_SYM_AS_STR));
  if (module == nullptr) *why = "no HMI in " IRHAL_SO;
  return module;
}

void* FindIrSymbol(const char* name) { return g_handle ? dlsym(g_handle, name) : nullptr; }

consumerir_device_t* OpenTransmitter(hw_module_t* module) {
  hw_device_t* device = nullptr;
  if (module->methods->open(module, CONSUMERIR_TRANSMITTER, &device) != 0) return nullptr;
  return reinterpret_cast<consumerir_device_t*>(device);
}

}  // namespace irhal_test
