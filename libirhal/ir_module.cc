// The module record the loader looks up, and opening and closing a device.

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "ir_internal.h"

extern "C" {
const char* const FPGA_IR_PATH = "/sys/class/vtx/vtx_ir/ir_send";
}

namespace irhal {

std::atomic<int> g_transmitter_type{0};

namespace {

int CloseDevice(hw_device_t* device) {
  free(device);
  return 0;
}

// Opening the file once proves the driver is there before a device is handed out.
bool DriverFilePresent() {
  const int fd = open(FPGA_IR_PATH, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    ALOGE("Consumer IR HAL is failed to load (F Chip)");
    return false;
  }
  g_transmitter_type.store(0, std::memory_order_relaxed);
  if (close(fd) != 0) ALOGE("Fail to close fd : F");
  return true;
}

int OpenDevice(const hw_module_t* module, const char* name, hw_device_t** device) {
  if (name == nullptr || strcmp(name, CONSUMERIR_TRANSMITTER) != 0) return -EINVAL;
  if (device == nullptr) {
    ALOGE("NULL device on open");
    return -EINVAL;
  }
  if (!DriverFilePresent()) return -ENOENT;
  ALOGD("Consumer IR HAL is going to be loaded [Type : %d] [SOL : %d]", 1,
          g_transmitter_type.load(std::memory_order_relaxed));

  auto* dev = static_cast<consumerir_device_t*>(calloc(1, sizeof(consumerir_device_t)));
  if (dev == nullptr) return -ENOMEM;
  dev->common.tag = HARDWARE_DEVICE_TAG;
  dev->common.version = 0;
  dev->common.module = const_cast<hw_module_t*>(module);
  dev->common.close = CloseDevice;
  dev->transmit = Transmit;
  dev->get_num_carrier_freqs = GetNumCarrierFreqs;
  dev->get_carrier_freqs = GetCarrierFreqs;
  *device = &dev->common;
  return 0;
}

hw_module_methods_t g_methods = {OpenDevice};

}  // namespace
}  // namespace irhal

// The loader writes dso into the record, so it cannot be const.
extern "C" {
VTX_EXPORT hw_module_t HMI = {
    HARDWARE_MODULE_TAG,
    CONSUMERIR_MODULE_API_VERSION_1_0,
    HARDWARE_HAL_API_VERSION,
    CONSUMERIR_HARDWARE_MODULE_ID,
    "Trivolt IR HAL",
    "Trivolt Electronics.",
    &irhal::g_methods,
    nullptr,
    {},
};
}
