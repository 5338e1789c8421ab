// Test fixture: the library's workers on FUSE-served "/dev/ovr0" and "/dev/hidraw1" with a fake VM.
#ifndef VISORLAB_TEST_WORKER_FIXTURE_H
#define VISORLAB_TEST_WORKER_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_jvm.h"
#include "fuse_devices.h"
#include "log_capture.h"
#include "native_methods.h"

namespace visorlab_test {

constexpr const char* kOvr = "/dev/ovr0";
constexpr const char* kMouse = "/dev/hidraw1";
constexpr int kWaitMs = 5000;  // safety limit only

// Polls done every 5 ms until it holds (true) or kWaitMs passed (false).
bool Eventually(const std::function<bool()>& done);
// Waits until the library has logged text under its tag (safety limit only).
bool WaitForLog(const vtx_test::LogCapture& log, const std::string& text, size_t count = 1);
bool HasLog(const vtx_test::LogCapture& log, const std::string& text);
// The threads of this process now; an ended worker is no longer among them.
size_t ThreadCount();
// Waits until the process has at most count threads (safety limit only).
bool WaitForThreadCount(size_t count);

// A reply of 64 bytes beginning with head.
std::vector<uint8_t> Reply(std::initializer_list<uint8_t> head);

class WorkerTest : public ::testing::Test {
 protected:
  ~WorkerTest() override;
  // Serves the nodes and makes the fake VM (one per test process).
  void Boot(const std::vector<std::string>& nodes = {kOvr},
            const std::vector<std::string>& missingMethods = {});
  // nativeInit, then waits until the worker has bound and waits for input.
  void StartSensor();
  void Destroy();
  void Send(int cmd);
  bool WaitForFrames(size_t count);

  std::unique_ptr<FakeJvm> jvm;
  vtx_test::FuseDevices devices;
  JNIEnv* env = nullptr;
  size_t threadsAfterBoot = 0;
};

}  // namespace visorlab_test

#endif
