// Bytes of a fuzz input read as bytes, little-endian words and float bits,
// zeros once it runs out.
#ifndef VTX_TEST_FUZZ_INPUT_H
#define VTX_TEST_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Any float, NaN and the infinities among them.
  float Float() {
    const int32_t bits = Word();
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
  }
};

#endif
