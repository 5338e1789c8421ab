#ifndef VTX_HARDWARE_CONSUMERIR_H
#define VTX_HARDWARE_CONSUMERIR_H

// Consumer-infrared device class as the platform's infrared service calls it.

#include <stddef.h>

#include "hardware/hardware.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CONSUMERIR_MODULE_API_VERSION_1_0 HARDWARE_MAKE_API_VERSION(1, 0)
#define CONSUMERIR_HARDWARE_MODULE_ID "consumerir"
#define CONSUMERIR_TRANSMITTER "transmitter"

typedef struct consumerir_freq_range {
  int min;
  int max;
} consumerir_freq_range_t;

typedef struct consumerir_device {
  struct hw_device_t common;
  int (*transmit)(struct consumerir_device* dev, int carrier_freq, const int pattern[],
                  int pattern_len);
  int (*get_num_carrier_freqs)(struct consumerir_device* dev);
  int (*get_carrier_freqs)(struct consumerir_device* dev, size_t len,
                           consumerir_freq_range_t* ranges);
  void* reserved[8 - 3];
} consumerir_device_t;

#ifdef __cplusplus
}
#endif

#endif
