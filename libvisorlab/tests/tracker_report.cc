// Tracker reports for the tests, packed with 64-bit shifts rather than the decoder's byte sums.
#include "tracker_report.h"

namespace visorlab_test {

namespace {

void PutLittle16(std::vector<uint8_t>* report, int offset, int value) {
  (*report)[offset] = static_cast<uint8_t>(value & 0xFF);
  (*report)[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void PackTriple(int32_t x, int32_t y, int32_t z, uint8_t out[8]) {
  const uint64_t mask = 0x1FFFFF;
  uint64_t packed = ((static_cast<uint64_t>(x) & mask) << 43) |
                    ((static_cast<uint64_t>(y) & mask) << 22) |
                    ((static_cast<uint64_t>(z) & mask) << 1);
  for (int k = 0; k < 8; ++k) out[k] = static_cast<uint8_t>(packed >> (56 - 8 * k));
}

TrackerFixture SampleTracker() {
  return TrackerFixture{
      2,
      0xBEEF,
      0x0102,
      -300,
      {{-1, 1048575, -1048576}, {4096, -4096, 0}, {77, 88, 99}},
      {{-123456, 654321, -2}, {1, -1, 250000}, {-5, -6, -7}},
      {-1, 0x7FFF, -32768},
  };
}

std::vector<uint8_t> BuildTrackerReport(const TrackerFixture& f) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 1;
  report[1] = f.sampleCount;
  PutLittle16(&report, 2, f.timestamp);
  PutLittle16(&report, 4, f.lastCommand);
  PutLittle16(&report, 6, f.temperature);
  for (int i = 0; i < 3; ++i) {
    PackTriple(f.accel[i][0], f.accel[i][1], f.accel[i][2], &report[8 + 16 * i]);
    PackTriple(f.gyro[i][0], f.gyro[i][1], f.gyro[i][2], &report[16 + 16 * i]);
  }
  for (int k = 0; k < 3; ++k) PutLittle16(&report, 56 + 2 * k, f.mag[k]);
  return report;
}

}  // namespace visorlab_test
