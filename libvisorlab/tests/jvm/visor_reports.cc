// Device reports for the tests (visor_reports.h).

#include "visor_reports.h"

#include <string.h>

namespace visorlab_test {

// Builds device reports in plain byte vectors. EncodeTracker starts from the zeroed 64 bytes of
// Report64, writes the header and magnetometer fields low byte first, and places the samples
// packed high byte first by Pack21.
Bytes Pack21(int32_t x, int32_t y, int32_t z) {
  // Masking removes the sign extension, which would otherwise overwrite the higher fields: -1 as y
  // becomes 0x1FFFFF and fills just bits 42 to 22.
  const uint64_t mask = 0x1FFFFF;
  const uint64_t v = ((static_cast<uint64_t>(x) & mask) << 43) |
                     ((static_cast<uint64_t>(y) & mask) << 22) |
                     ((static_cast<uint64_t>(z) & mask) << 1);
  Bytes out(8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  return out;
}

Bytes Report64(const Bytes& head) {
  Bytes r(64, 0);
  // A head longer than 64 bytes is cut, a shorter one leaves zeros behind it.
  memcpy(r.data(), head.data(), head.size() < r.size() ? head.size() : r.size());
  return r;
}

// Text that would run past the end of r is dropped; r never grows.
void PutText(Bytes* r, size_t offset, const std::string& text) {
  for (size_t i = 0; i < text.size() && offset + i < r->size(); ++i) {
    (*r)[offset + i] = static_cast<uint8_t>(text[i]);
  }
}

// The caller must leave room for the whole value, here offset and offset + 1.
void PutLe16(Bytes* r, size_t offset, uint16_t v) {
  (*r)[offset] = static_cast<uint8_t>(v);
  (*r)[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(Bytes* r, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*r)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLeDouble(Bytes* r, size_t offset, double v) {
  uint64_t bits = 0;
  // The bit pattern is copied, then shifted out low byte first: 1.0 ends in the bytes F0 3F.
  memcpy(&bits, &v, sizeof(bits));
  for (int i = 0; i < 8; ++i) (*r)[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

Bytes EncodeTracker(const TrackerReport& t) {
  Bytes r = Report64({1, t.sample_count});
  PutLe16(&r, 2, t.timestamp);
  PutLe16(&r, 4, t.last_command);
  PutLe16(&r, 6, static_cast<uint16_t>(t.temperature));
  // Sample i starts at 8 + 16 * i, accelerometer first, so the last gyroscope triple ends at byte
  // 55 and the magnetometer follows at 56. All three samples are written whatever sample_count
  // says.
  for (int i = 0; i < 3; ++i) {
    const Bytes a = Pack21(t.accel[i][0], t.accel[i][1], t.accel[i][2]);
    const Bytes g = Pack21(t.gyro[i][0], t.gyro[i][1], t.gyro[i][2]);
    memcpy(&r[8 + 16 * i], a.data(), 8);
    memcpy(&r[16 + 16 * i], g.data(), 8);
  }
  for (int i = 0; i < 3; ++i) PutLe16(&r, 56 + 2 * i, static_cast<uint16_t>(t.mag[i]));
  return r;
}

}  // namespace visorlab_test
