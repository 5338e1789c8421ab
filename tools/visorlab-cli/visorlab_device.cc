// visorlab-device SCRIPT -- PROGRAM [ARGS...]: plays a head-mounted device
// in a fresh phone root of its own: "/dev/ovr0" and "/dev/hidraw1" served
// from the script (device_script.h) while PROGRAM (visorlab-cli) runs
// against them; then prints every frame the device was sent.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device_script.h"
#include "files.h"
#include "fuse_devices.h"
#include "sandbox.h"
#include "tool_options.h"

namespace {

using visorlab_cli::Bytes;
using visorlab_cli::DeviceScript;

constexpr char kSensorNode[] = "/dev/ovr0";
constexpr char kMouseNode[] = "/dev/hidraw1";
constexpr int kGuardMs = 60000;

std::string Hex(const Bytes& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    snprintf(b, sizeof(b), "%s%02x", s.empty() ? "" : " ", v);
    s += b;
  }
  return s;
}

bool Serve(vtx_test::FuseDevices* devices, const DeviceScript& script) {
  vtx_test::HidrawInfo sensor;
  sensor.vendor = 0x2833;
  sensor.product = 0x0021;
  sensor.name = "Visor Sensor";
  vtx_test::HidrawInfo mouse = sensor;
  mouse.product = 0x0022;
  mouse.name = "Visor Pointer";
  if (!devices->AddHidrawDevice(kSensorNode, sensor) ||
      !devices->AddHidrawDevice(kMouseNode, mouse) || !devices->Start()) {
    return false;
  }
  for (const Bytes& r : script.replies) devices->QueueFeatureReply(kSensorNode, r);
  for (const Bytes& r : script.reports) devices->InjectReport(kSensorNode, r);
  for (const Bytes& r : script.mouse_reports) devices->InjectReport(kMouseNode, r);
  return true;
}

pid_t Run(char** argv) {
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv);
    fprintf(stderr, "%s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
  return pid;
}

// The timeline, once the worker holds the node.
void PlayTimeline(vtx_test::FuseDevices* devices, const DeviceScript& script) {
  if (script.timeline.empty()) return;
  if (!devices->WaitUntil([&] { return devices->OpenCount(kSensorNode) > 0; }, kGuardMs)) return;
  for (const visorlab_cli::TimelineStep& step : script.timeline) {
    switch (step.kind) {
      case visorlab_cli::StepKind::kDelay:
        usleep(static_cast<useconds_t>(step.delay_ms) * 1000);
        break;
      case visorlab_cli::StepKind::kStream:
        devices->StartStream(kSensorNode, {step.report}, step.period_us, step.count);
        devices->WaitForStreamEnd(kSensorNode, kGuardMs);
        break;
      case visorlab_cli::StepKind::kUnplug:
        printf("device: %s unplugged\n", kSensorNode);
        fflush(stdout);
        devices->RemoveDevice(kSensorNode);
        break;
    }
  }
}

void PrintWhatTheDeviceGot(const vtx_test::FuseDevices& devices) {
  for (const Bytes& f : devices.SetFeatureFrames(kSensorNode)) {
    printf("device: %s feature report sent: %s\n", kSensorNode, Hex(f).c_str());
  }
  for (const vtx_test::FeatureRequest& r : devices.GetFeatureRequests(kSensorNode)) {
    printf("device: %s feature report 0x%02x fetched (%zu bytes)\n", kSensorNode, r.report_id,
           r.length);
  }
  for (const char* node : {kSensorNode, kMouseNode}) {
    for (const Bytes& o : devices.OutputReports(node)) {
      printf("device: %s output report written: %s\n", node, Hex(o).c_str());
    }
  }
}

const char kUsage[] =
    "usage: visorlab-device SCRIPT -- PROGRAM [ARGS...]\n"
    "  plays the head-mounted device of SCRIPT (/dev/ovr0, /dev/hidraw1) in a phone root\n"
    "  of its own while PROGRAM runs, then prints every frame the device was sent\n";

}  // namespace

int main(int argc, char** argv) {
  // The script is the one operand before "--"; what follows is PROGRAM's own line.
  tool_options::ToolArgs args = tool_options::StartToolArgs("visorlab-device", argc, argv);
  tool_options::ToolArg script_arg;
  if (!tool_options::NextToolArg(&args, &script_arg)) {
    const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
    if (verdict >= 0) return verdict;
  }
  if (argc < 4 || strcmp(argv[2], "--") != 0) {
    return tool_options::RefuseToolArgs("visorlab-device", "SCRIPT -- PROGRAM expected", nullptr,
                                        kUsage);
  }
  std::string text;
  std::string why;
  DeviceScript script;
  if (!vtx_test::ReadFile(argv[1], &text) || !visorlab_cli::ParseDeviceScript(text, &script, &why)) {
    fprintf(stderr, "%s: %s\n", argv[1], why.empty() ? strerror(errno) : why.c_str());
    return 2;
  }
  if (!vtx_test::EnterSandbox(&why)) {
    fprintf(stderr, "cannot enter the sandbox: %s\n", why.c_str());
    return 1;
  }
  vtx_test::FuseDevices devices;
  if (!Serve(&devices, script)) return 1;
  const pid_t pid = Run(argv + 3);
  if (pid < 0) return 1;
  PlayTimeline(&devices, script);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  PrintWhatTheDeviceGot(devices);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
