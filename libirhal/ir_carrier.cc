// The one carrier-frequency range the transmitter supports.

#include "ir_internal.h"

namespace irhal {
namespace {

constexpr consumerir_freq_range_t kCarrierRange = {10000, 60000};

}  // namespace

int GetNumCarrierFreqs(consumerir_device_t*) { return 1; }

int GetCarrierFreqs(consumerir_device_t*, size_t len, consumerir_freq_range_t* ranges) {
  if (len == 0 || ranges == nullptr) return 0;
  ranges[0] = kCarrierRange;
  return 1;
}

}  // namespace irhal
