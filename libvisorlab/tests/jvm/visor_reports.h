#ifndef VISORLAB_TESTS_JVM_VISOR_REPORTS_H
#define VISORLAB_TESTS_JVM_VISOR_REPORTS_H

// Reports as the head-mounted device sends them, built field by field, for
// tests and the scripted device.

#include <stdint.h>

#include <string>
#include <vector>

namespace visorlab_test {

using Bytes = std::vector<uint8_t>;

// A tracker input report (ID 1): three packed accelerometer and gyroscope
// samples, of which the first sample_count are meant.
struct TrackerReport {
  uint8_t sample_count = 2;
  uint16_t timestamp = 0;
  uint16_t last_command = 0;
  int16_t temperature = 0;
  int32_t accel[3][3] = {};
  int32_t gyro[3][3] = {};
  int16_t mag[3] = {};
};

// The 64-byte report (bytes 62 and 63 zero).
Bytes EncodeTracker(const TrackerReport& t);

// Three 21-bit two's-complement values packed big-endian into 8 bytes:
// x in bits 63..43, y in 42..22, z in 21..1.
Bytes Pack21(int32_t x, int32_t y, int32_t z);

// A report of the given ID padded with zeros to 64 bytes, starting with head.
Bytes Report64(const Bytes& head);

// Writes text into r at offset, byte by byte (no terminator).
void PutText(Bytes* r, size_t offset, const std::string& text);
void PutLe16(Bytes* r, size_t offset, uint16_t v);
void PutLe32(Bytes* r, size_t offset, uint32_t v);
void PutLeDouble(Bytes* r, size_t offset, double v);

}  // namespace visorlab_test

#endif
