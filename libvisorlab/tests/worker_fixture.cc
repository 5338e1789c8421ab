// Boot, start and stop of the workers for the worker tests.
#include "worker_fixture.h"

#include <dirent.h>
#include <time.h>

#include <algorithm>

namespace visorlab_test {

bool HasLog(const vtx_test::LogCapture& log, const std::string& text) {
  std::vector<std::string> texts = log.Texts("VISORLAB_log");
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

namespace {

// Polls done every 5 ms for at most kWaitMs (a safety limit only).
template <typename Done>
bool PollUntil(Done done) {
  for (int waited = 0; waited < kWaitMs; waited += 5) {
    if (done()) return true;
    timespec pause{0, 5000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace

bool Eventually(const std::function<bool()>& done) { return PollUntil(done); }

bool WaitForLog(const vtx_test::LogCapture& log, const std::string& text, size_t count) {
  return PollUntil([&] {
    std::vector<std::string> texts = log.Texts("VISORLAB_log");
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text)) >= count;
  });
}

size_t ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  size_t count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

bool WaitForThreadCount(size_t count) {
  return PollUntil([&] { return ThreadCount() <= count; });
}

WorkerTest::~WorkerTest() {
  if (jvm) jvm->Release();  // a failed test may leave a callback held
  if (env != nullptr) Destroy();
  devices.Stop();
  // A worker may still be letting go of its object (which can release the
  // class reference) when nativeDestroy has returned: the fake VM outlives it.
  // (Boot counted the device server's thread, which Stop has ended.)
  if (jvm) {
    EXPECT_TRUE(WaitForThreadCount(threadsAfterBoot - 1));
  }
}

void WorkerTest::Boot(const std::vector<std::string>& nodes,
                      const std::vector<std::string>& missingMethods) {
  jvm = std::make_unique<FakeJvm>(missingMethods);
  for (const std::string& node : nodes) {
    ASSERT_TRUE(devices.AddHidrawDevice(node, vtx_test::HidrawInfo{}));
  }
  ASSERT_TRUE(devices.Start());
  threadsAfterBoot = ThreadCount();
  env = jvm->JavaThreadEnv();
}

void WorkerTest::StartSensor() {
  ASSERT_EQ(Java_com_trivolt_android_app_visorlab_SensorModule_nativeInit(env, nullptr), 1);
  ASSERT_TRUE(devices.WaitForPollWaiter(kOvr, kWaitMs));
}

void WorkerTest::Destroy() {
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeDestroy(env, nullptr);
}

void WorkerTest::Send(int cmd) {
  Java_com_trivolt_android_app_visorlab_SensorModule_nativeSendCmd(env, nullptr, cmd);
}

std::vector<uint8_t> Reply(std::initializer_list<uint8_t> head) {
  std::vector<uint8_t> report(64, 0);
  size_t k = 0;
  for (uint8_t b : head) report[k++] = b;
  return report;
}

bool WorkerTest::WaitForFrames(size_t count) {
  return devices.WaitUntil([&] { return devices.SetFeatureFrames(kOvr).size() >= count; },
                           kWaitMs);
}

}  // namespace visorlab_test
