#ifndef HRSPO2_REPLAY_DRIVER_H
#define HRSPO2_REPLAY_DRIVER_H

// Plays the sensor service: reset, one hrspo2_alg call per sample in time
// order, close; keeps every call that reported something.

#include <stddef.h>

#include <string>
#include <vector>

#include "replay_input.h"

struct replay_report {
  size_t index;   // sample index from the first call (100 per second)
  double time_s;  // index / 100
  int ready;
  float hr;
  float spo2;
  float sq;
  int interval;
};

struct replay_result {
  std::vector<replay_report> reports;
  size_t calls = 0;
  size_t nonfinite = 0;  // calls with a NaN or infinite result
  double seconds = 0;    // wall time spent inside the library
};

constexpr int kOlderPartMaxcount = 65535;
constexpr int kNewerPartMaxcount = 262143;

// The LED register files through which reset_state recognises the part:
// (5, 5) packed for the older part (type 0), 0 and two 8-bit files for the
// newer part (type 4), plus lib_ver and eol_test = 0. False, with the reason, where the driver's directory
// cannot be made (outside a phone root).
bool emulate_driver_part(bool newer_part, std::string* why);

// Keeps the library's Android log lines (on stderr on a host) out of sight.
void quiet_library_log(bool quiet);

// Seconds of the monotonic clock.
double monotonic_seconds();

// One hrspo2_alg call as the host makes it, the index-th of the measurement;
// a non-finite result is counted in r.
replay_report play_sample(const replay_sample& s, size_t index, replay_result* r);

replay_result run_replay(const std::vector<replay_sample>& samples, int log_enable);

#endif
