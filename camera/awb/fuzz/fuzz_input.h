// Bytes of a fuzz input read as bytes and little-endian words, zeros once it runs out.
#ifndef CAMERA_AWB_FUZZ_FUZZ_INPUT_H
#define CAMERA_AWB_FUZZ_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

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
};

#endif
