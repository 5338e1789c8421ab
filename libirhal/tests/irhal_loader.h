#ifndef LIBIRHAL_TESTS_IRHAL_LOADER_H
#define LIBIRHAL_TESTS_IRHAL_LOADER_H

// Loads the built plug-in the way the platform's module loader does.

#include <string>

#include "hardware/consumerir.h"

namespace irhal_test {

constexpr const char* kDriverFile = "/sys/class/vtx/vtx_ir/ir_send";

// The module record HMI of the plug-in, or null (with the reason in *why).
hw_module_t* LoadIrModule(std::string* why);
// Any other symbol of the loaded plug-in.
void* FindIrSymbol(const char* name);

// methods->open with the transmitter name; null when it fails.
consumerir_device_t* OpenTransmitter(hw_module_t* module);

}  // namespace irhal_test

#endif
