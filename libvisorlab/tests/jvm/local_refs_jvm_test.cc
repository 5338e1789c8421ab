// Hours of reports in one run: every kind of report, thousands of times, on
// workers that stay attached to the VM. Under -Xcheck:jni a local reference
// left behind per report shows as a capacity warning (checked by the
// fixture at the end, and here).

#include <gtest/gtest.h>

#include "visor_jvm_test.h"

namespace visorlab_test {
namespace {

// One of each input report; all but the two first touch pages give one
// callback. The first pages re-queue their command, whose fetch then fails.
std::vector<Bytes> EveryKindOfReport() {
  TrackerReport t;
  t.accel[0][0] = -5;
  std::vector<Bytes> reports = {EncodeTracker(t)};
  Bytes version = Report64({0x21, 0, 1, 0, 1, 2, 3, 4});
  PutText(&version, 9, "SW");
  reports.push_back(version);
  reports.push_back(Report64({0x22, 16, 1}));
  reports.push_back(Report64({0x23, 48, 1}));
  reports.push_back(Report64({0x24, 9, 1}));
  reports.push_back(Report64({0x25, 3, 1}));
  for (uint8_t touch : {0x26, 0x27}) {
    reports.push_back(Report64({touch, 0, 1, 1}));
    reports.push_back(Report64({touch, 0, 1, 2}));
  }
  for (uint8_t id : {0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F}) {
    Bytes r = Report64({id, 40, 1});
    PutText(&r, 4, "abc");
    reports.push_back(r);
  }
  return reports;
}

constexpr int kCallbacksPerRound = 15;

TEST_F(VisorJvmTest, ThousandsOfReportsLeaveNoLocalReferences) {
  StartSensor();
  ASSERT_EQ(1, NativeInitMouse());
  NativeUpdateData(1);
  CountCallbacksOnly(true);
  const std::vector<Bytes> round = EveryKindOfReport();
  constexpr int kRounds = 300;
  constexpr int kMouseReports = 2000;
  for (int i = 0; i < kRounds; ++i) {
    for (const Bytes& report : round) devices_.InjectReport(kSensorNode, report);
  }
  for (int i = 0; i < kMouseReports; ++i) {
    devices_.InjectReport(kMouseNode, {static_cast<uint8_t>(i), 1, 2, 3});
  }
  const long long want = kRounds * kCallbacksPerRound + kMouseReports;
  EXPECT_TRUE(Eventually([&] { return CallbackCount() >= want; }, 120000));
  EXPECT_EQ(want, CallbackCount());
  EXPECT_EQ(0u, devices_.QueuedCount(kSensorNode));
  EXPECT_EQ("", JniComplaints());
}

}  // namespace
}  // namespace visorlab_test
