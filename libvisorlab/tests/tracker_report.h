// Test fixture: tracker reports built field by field from known sample values.
#ifndef VISORLAB_TEST_TRACKER_REPORT_H
#define VISORLAB_TEST_TRACKER_REPORT_H

#include <stdint.h>

#include <vector>

namespace visorlab_test {

struct TrackerFixture {
  uint8_t sampleCount;
  uint16_t timestamp;
  uint16_t lastCommand;
  int16_t temperature;
  int32_t accel[3][3];
  int32_t gyro[3][3];
  int16_t mag[3];
};

// Packs three 21-bit values big-endian into bits 63..43, 42..22, 21..1.
void PackTriple(int32_t x, int32_t y, int32_t z, uint8_t out[8]);
// Two samples with negative and extreme values; a third sample behind them.
TrackerFixture SampleTracker();
// The 64-byte report of the fixture.
std::vector<uint8_t> BuildTrackerReport(const TrackerFixture& fixture);

}  // namespace visorlab_test

#endif
