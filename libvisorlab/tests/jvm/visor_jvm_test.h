#ifndef VISORLAB_TESTS_JVM_VISOR_JVM_TEST_H
#define VISORLAB_TESTS_JVM_VISOR_JVM_TEST_H

// The fixture of the JVM tests: the device nodes served in the sandbox, a
// Java VM with one SensorModule jar (under -Xcheck:jni), and at the end
// nativeDestroy and the check that the VM printed no JNI warning.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fuse_devices.h"
#include "java_vm.h"
#include "log_capture.h"
#include "sensor_module.h"
#include "visor_reports.h"

namespace visorlab_test {

constexpr char kSensorNode[] = "/dev/ovr0";
constexpr char kMouseNode[] = "/dev/hidraw1";
constexpr char kTag[] = "VISORLAB_log";

// The JNI warnings and errors -Xcheck:jni printed, one per line.
std::string JniComplaints();

// A call running on a thread of its own (attached to the VM), so that a
// deadlock in it fails a test instead of stalling it.
class BoundedCall {
 public:
  explicit BoundedCall(const std::function<void()>& call);
  // Whether the call has returned within timeout_ms.
  bool Returned(int timeout_ms = kHangMs);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class VisorJvmTest : public testing::Test {
 protected:
  // The jar whose SensorModule the VM loads; the nodes the phone has.
  virtual std::string Jar() const { return VISORLAB_TEST_JAR_FULL; }
  virtual bool HasSensorNode() const { return true; }
  virtual bool HasMouseNode() const { return true; }

  void SetUp() override;
  void TearDown() override;

  // nativeInit, then the worker's open of "/dev/ovr0" (the worker may not
  // yet keep the descriptor: fence with a reply before ReportCmd).
  void StartSensor();
  // A fetch command with its queued reply; returns the next callback line.
  std::string Fetch(int cmd, const Bytes& reply);
  // An input report read by the worker; returns the next callback line.
  std::string Receive(const Bytes& report);
  std::vector<std::string> LogTexts() const { return log_.Texts(kTag); }
  bool Logged(const std::string& text) const;
  // Whether call returned within kHangMs; a hung call marks the test, whose
  // TearDown then stops the device server and ends the process.
  bool ReturnsWithin(const std::function<void()>& call);
  bool Returned(BoundedCall* call, int timeout_ms = kHangMs);
  // Polls condition until it holds (true) or the guard time passed.
  static bool Eventually(const std::function<bool()>& condition, int timeout_ms = kLimitMs);

  vtx_test::FuseDevices devices_;
  vtx_test::LogCapture log_;
  bool hung_ = false;
};

}  // namespace visorlab_test

#endif
