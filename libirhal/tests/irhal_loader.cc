/*
 * Gets the plug-in's module record and symbols from the shared library loader, then opens the
 * transmitter through the record's own open method.
 */
#include "irhal_loader.h"

#include "library_loader.h"

namespace irhal_test {

hw_module_t* LoadIrModule(std::string* why) {
  void* handle = vtx_test::LoadLibrary(IRHAL_SO, why);
  if (handle == nullptr) return nullptr;
  auto* module = static_cast<hw_module_t*>(vtx_test::FindSymbol(handle, HAL_MODULE_INFO_SYM_AS_STR));
  if (module == nullptr) *why = "no HMI in " IRHAL_SO;
  return module;
}

void* FindIrSymbol(const char* name) { return vtx_test::FindSymbol(vtx_test::LoadLibrary(IRHAL_SO), name); }

consumerir_device_t* OpenTransmitter(hw_module_t* module) {
  hw_device_t* device = nullptr;
  if (module->methods->open(module, CONSUMERIR_TRANSMITTER, &device) != 0) return nullptr;
  // Works because the common hw_device_t is the first member of consumerir_device_t.
  return reinterpret_cast<consumerir_device_t*>(device);
}

}  // namespace irhal_test
