// One transmit request: its text is built and written to the driver while the
// module-wide lock is held, so requests from all threads and devices reach the
// driver one after the other.

#include <errno.h>
#include <pthread.h>

#include "ir_internal.h"

namespace irhal {
namespace {

pthread_mutex_t g_transmit_lock = PTHREAD_MUTEX_INITIALIZER;

int SendPattern(int carrier_freq, const int pattern[], int pattern_len) {
  if (pattern == nullptr && pattern_len > 0) return -EINVAL;
  char text[kPatternTextSize] = {};
  const int length = FormatPatternText(carrier_freq, pattern, pattern_len, text, sizeof(text));
  if (length < 0) {
    ALOGE("Error: too many pattern\n");
    return length;
  }
  const int fd = OpenDriverFileWithRetry();
  if (fd < 0) return fd;
  return WriteDriverFile(fd, text, static_cast<size_t>(length));
}

}  // namespace

int Transmit(consumerir_device_t*, int carrier_freq, const int pattern[], int pattern_len) {
  ALOGD("Consumer IR HAL is going to transmit - Type : %d",
          g_transmitter_type.load(std::memory_order_relaxed));
  pthread_mutex_lock(&g_transmit_lock);
  const int result = SendPattern(carrier_freq, pattern, pattern_len);
  if (result < 0) ALOGE("Consumer IR Transmit Failed. - CIR (err = %d)", result);
  pthread_mutex_unlock(&g_transmit_lock);
  return result;
}

}  // namespace irhal
