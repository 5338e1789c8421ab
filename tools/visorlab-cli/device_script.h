#ifndef VISORLAB_CLI_DEVICE_SCRIPT_H
#define VISORLAB_CLI_DEVICE_SCRIPT_H

// The script of a played head-mounted device: what it answers to feature
// report fetches, which input reports it sends and when it is unplugged.
//
//   # comment
//   reply  BYTES                 answer the next HIDIOCGFEATURE on /dev/ovr0
//   report BYTES                 an input report of /dev/ovr0, waiting to be read
//   mouse  BYTES                 an input report of /dev/hidraw1
//   delay  MS                    }
//   stream PERIOD_US COUNT BYTES } the device's timeline, played in order once
//   unplug                       } the sensor node is open: a pause, COUNT
//                                  input reports one per period, /dev/ovr0
//                                  going away
//
// BYTES are hexadecimal bytes ("2e 03 01"), quoted texts ("SW1.02"), whose
// characters are taken byte by byte, and "pad", zeros up to 64 bytes; a
// report holds at most 64.

#include <stdint.h>

#include <string>
#include <vector>

namespace visorlab_cli {

using Bytes = std::vector<uint8_t>;

enum class StepKind { kDelay, kStream, kUnplug };

struct TimelineStep {
  StepKind kind = StepKind::kDelay;
  int delay_ms = 0;
  int period_us = 0;
  uint64_t count = 0;
  Bytes report;
};

struct DeviceScript {
  std::vector<Bytes> replies;
  std::vector<Bytes> reports;
  std::vector<Bytes> mouse_reports;
  std::vector<TimelineStep> timeline;
};

// Parses the script text; false with the line and reason in *why.
bool ParseDeviceScript(const std::string& text, DeviceScript* script, std::string* why);

}  // namespace visorlab_cli

#endif
