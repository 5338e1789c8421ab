// Touch pages: 16-bit big-endian values from byte 4, 30 on the first page, 19 on the second.
#include "touch_pages.h"

#include "visorlab_log.h"

namespace {

constexpr int kFirstPageValues = 30;
constexpr int kSecondPageValues = kTouchValues - kFirstPageValues;

void StoreValues(const uint8_t* b, int16_t* values, int first, int count, const char* name) {
  for (int k = 0; k < count; ++k) {
    uint8_t high = b[4 + 2 * k];
    uint8_t low = b[5 + 2 * k];
    int value = high * 256 + low;
    values[first + k] = static_cast<int16_t>(value);
    ALOGD("VISORLAB i = %d msgType = 6 %s = %x  %x %x", first + k, name, value, high, low);
  }
}

}  // namespace

int DecodeTouchPage(const uint8_t* b, int16_t values[kTouchBufferSize], const char* bufferName) {
  if (b[3] == 1) {
    StoreValues(b, values, 0, kFirstPageValues, bufferName);
    return kTouchFirstPage;
  }
  StoreValues(b, values, kFirstPageValues, kSecondPageValues, bufferName);
  return kTouchSecondPage;
}
