// The JVM tests' fixture (visor_jvm_test.h).

#include "visor_jvm_test.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace visorlab_test {
namespace {

// Runs a test against a real Java VM and served device nodes. SetUp adds the nodes, starts serving
// them and then starts the VM; TearDown destroys the native side before it reads what the VM
// printed. StartSensor comes before Fetch and Receive, which need a running worker: they give it a
// reply or a report and return the next event it causes.
vtx_test::HidrawInfo NodeInfo(int16_t product, const char* name) {
  vtx_test::HidrawInfo info;
  info.vendor = 0x2833;
  info.product = product;
  info.name = name;
  return info;
}

}  // namespace

// Keeps the lines holding "WARNING" or "FATAL" anywhere in them; an empty result means no
// complaint, which is what TearDown compares with.
std::string JniComplaints() {
  std::istringstream output(JavaVmOutput());
  std::string complaints;
  for (std::string line; std::getline(output, line);) {
    if (line.find("WARNING") != std::string::npos || line.find("FATAL") != std::string::npos) {
      complaints += line + "\n";
    }
  }
  return complaints;
}

struct BoundedCall::State {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
};

BoundedCall::BoundedCall(const std::function<void()>& call) : state_(std::make_shared<State>()) {
  std::shared_ptr<State> state = state_;
  // Detached: a hung call's thread is left behind with the process.
  std::thread([state, call] {
    call();
    std::lock_guard<std::mutex> hold(state->mutex);
    state->done = true;
    state->done_changed.notify_all();
  }).detach();
}

bool BoundedCall::Returned(int timeout_ms) {
  std::unique_lock<std::mutex> hold(state_->mutex);
  return state_->done_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                                       [&] { return state_->done; });
}

void VisorJvmTest::SetUp() {
  // A process holds one VM for good, and the library's workers and globals
  // with it: every test starts from a fresh process (as ctest runs them).
  static int tests_in_this_process = 0;
  // The counter rises before the comparison, so a second test in one process stops here, before it
  // touches the devices.
  ASSERT_EQ(1, ++tests_in_this_process)
      << "each JVM test needs a process of its own: "
         "run it through ctest or alone with --gtest_filter";
  if (HasSensorNode()) {
    ASSERT_TRUE(devices_.AddHidrawDevice(kSensorNode, NodeInfo(0x0021, "Visor Sensor")));
  }
  if (HasMouseNode()) {
    ASSERT_TRUE(devices_.AddHidrawDevice(kMouseNode, NodeInfo(0x0022, "Visor Pointer")));
  }
  ASSERT_TRUE(devices_.Start());
  JavaVmOptions options;
  options.class_path = Jar();
  std::string why;
  ASSERT_TRUE(StartJavaVm(options, &why)) << why;
}

void VisorJvmTest::TearDown() {
  if (Env() == nullptr) return;
  if (!hung_) ReactIn("", "", 0);
  if (!hung_) ReturnsWithin(NativeDestroy);
  if (hung_) {
    // Threads stuck in the library would keep the process (and a flush to
    // the device server) alive: stop the server and end here, failed.
    devices_.Stop();
    fprintf(stderr, "a lifecycle call hung: the process ends here\n");
    fflush(nullptr);
    _exit(1);
  }
  EXPECT_EQ("", JniComplaints());
  EXPECT_FALSE(JavaExceptionSeen());
}

bool VisorJvmTest::ReturnsWithin(const std::function<void()>& call) {
  BoundedCall bounded(call);
  return Returned(&bounded);
}

bool VisorJvmTest::Returned(BoundedCall* call, int timeout_ms) {
  if (call->Returned(timeout_ms)) return true;
  hung_ = true;
  ADD_FAILURE() << "a call did not return within " << timeout_ms << " ms";
  return false;
}

void VisorJvmTest::StartSensor() {
  // Opens are counted: a worker that ends at once has closed the node again.
  const int opens = devices_.TotalOpens(kSensorNode);
  // The count above is taken before this call because the worker may open the node before
  // nativeInit returns.
  ASSERT_EQ(1, NativeInit());
  ASSERT_TRUE(
      devices_.WaitUntil([&] { return devices_.TotalOpens(kSensorNode) > opens; }, kLimitMs));
}

std::string VisorJvmTest::Fetch(int cmd, const Bytes& reply) {
  // The reply is queued before the command is sent, so the worker cannot ask for it too early.
  devices_.QueueFeatureReply(kSensorNode, reply);
  NativeSendCmd(cmd);
  return NextEvent();
}

std::string VisorJvmTest::Receive(const Bytes& report) {
  devices_.InjectReport(kSensorNode, report);
  return NextEvent();
}

bool VisorJvmTest::Logged(const std::string& text) const {
  const std::vector<std::string> texts = LogTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool VisorJvmTest::Eventually(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The condition is tested before the clock, so it runs at least once even with a timeout of
  // zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace visorlab_test
