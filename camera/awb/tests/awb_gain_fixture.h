// A created white-balance library with helpers for the exposure BV and the adjust gain.
#ifndef CAMERA_AWB_TESTS_AWB_GAIN_FIXTURE_H
#define CAMERA_AWB_TESTS_AWB_GAIN_FIXTURE_H

#include <gtest/gtest.h>
#include <stdint.h>

#include "awb_lifecycle.h"
#include "awb_preset_gain.h"
#include "awb_records.h"
#include "awb_statistics.h"

constexpr int32_t kOne = 0x10000;

// Q16 of a decimal value, truncated as tuning values are written.
constexpr int32_t Q(double v) { return static_cast<int32_t>(v * 65536.0); }

inline bool operator==(const AwbGain& a, const AwbGain& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline bool operator!=(const AwbGain& a, const AwbGain& b) { return !(a == b); }

inline std::ostream& operator<<(std::ostream& os, const AwbGain& g) {
  return os << "(" << g.r << ", " << g.g << ", " << g.b << ")";
}

class AwbGainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const AwbGain unity{kOne, kOne, kOne};
    ASSERT_EQ(QmAwbCreate(work_, sizeof work_, &unity, &flash_), 1);
  }

  // Exposure BV as the camera stack hands it over (delta BV stays 0).
  void SetBv(int32_t bv) {
    AwbAeInfo ae{};
    ae.words[3] = bv;
    QmAwbSetAeInfo(&ae);
  }

  // Adjust gain of the unit, with the first build's base preset gain.
  void SetAdjustGain(int32_t r, int32_t g, int32_t b) {
    const AwbGain adjust{r, g, b};
    ASSERT_EQ(QmAwbSetPresetGain(&gstAwbDesignData.preset.baseGain, &adjust), 1);
  }

  AwbStatusInfo& Status() { return *reinterpret_cast<AwbStatusInfo*>(work_ + kAwbStatusOffset); }

 private:
  alignas(8) uint8_t work_[1024] = {};
  AwbStatistics flash_{};
};

#endif
