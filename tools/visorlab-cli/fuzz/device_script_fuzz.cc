// libFuzzer target for visorlab-device's script reader: any bytes as the
// script file. A script it accepts must hold only what the device can play
// (reports of 1 to 64 bytes, bounded delays and periods), and written out
// again line by line it must read back the same.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "device_script.h"

namespace {

using visorlab_cli::Bytes;
using visorlab_cli::DeviceScript;
using visorlab_cli::StepKind;
using visorlab_cli::TimelineStep;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Playable(const Bytes& report) { return !report.empty() && report.size() <= 64; }

std::string Hex(const Bytes& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    snprintf(b, sizeof(b), " %02x", v);
    s += b;
  }
  return s;
}

std::string Written(const DeviceScript& script) {
  std::string text;
  for (const Bytes& r : script.replies) text += "reply" + Hex(r) + "\n";
  for (const Bytes& r : script.reports) text += "report" + Hex(r) + "\n";
  for (const Bytes& r : script.mouse_reports) text += "mouse" + Hex(r) + "\n";
  for (const TimelineStep& step : script.timeline) {
    switch (step.kind) {
      case StepKind::kDelay: text += "delay " + std::to_string(step.delay_ms) + "\n"; break;
      case StepKind::kStream:
        text += "stream " + std::to_string(step.period_us) + " " + std::to_string(step.count) +
                Hex(step.report) + "\n";
        break;
      case StepKind::kUnplug: text += "unplug\n"; break;
    }
  }
  return text;
}

bool Same(const DeviceScript& a, const DeviceScript& b) {
  if (a.replies != b.replies || a.reports != b.reports || a.mouse_reports != b.mouse_reports ||
      a.timeline.size() != b.timeline.size()) {
    return false;
  }
  for (size_t i = 0; i < a.timeline.size(); ++i) {
    const TimelineStep& x = a.timeline[i];
    const TimelineStep& y = b.timeline[i];
    if (x.kind != y.kind || x.delay_ms != y.delay_ms || x.period_us != y.period_us || x.count != y.count ||
        x.report != y.report) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DeviceScript script;
  std::string why;
  if (!visorlab_cli::ParseDeviceScript(std::string(reinterpret_cast<const char*>(data), size), &script,
                                       &why)) {
    Check(why.compare(0, 5, "line ") == 0);
    return 0;
  }
  for (const Bytes& r : script.replies) Check(Playable(r));
  for (const Bytes& r : script.reports) Check(Playable(r));
  for (const Bytes& r : script.mouse_reports) Check(Playable(r));
  for (const TimelineStep& step : script.timeline) {
    switch (step.kind) {
      case StepKind::kDelay: Check(step.delay_ms >= 0 && step.delay_ms <= 600000); break;
      case StepKind::kStream:
        Check(step.period_us >= 1 && step.period_us <= 1000000 && step.count >= 1 && Playable(step.report));
        break;
      case StepKind::kUnplug: break;
    }
  }
  DeviceScript again;
  Check(visorlab_cli::ParseDeviceScript(Written(script), &again, &why));
  Check(Same(script, again));
  return 0;
}
