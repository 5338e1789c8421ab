/*
 * Sets up the files the library reads, then feeds it samples one by one and gathers what it
 * reports. The emulated part must be in place before run_replay, because reset_state recognises
 * the part from those files. A replay is then one reset, a call per sample and one close, with the
 * count of non-finite results carried along in the result.
 */
#include "replay_driver.h"

#include <errno.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <fstream>

#include <android/log.h>

#include "hrspo2_api.h"

namespace {

const char kDriverDir[] = "/sys/class/sensors/hrm_sensor";

bool make_dir(const std::string& path) {
  // An existing directory counts as success, so a second run in the same root works. On failure
  // errno is still set for the caller's message.
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

replay_report play_sample(const replay_sample& s, size_t index, replay_result* r) {
  // The outputs start at zero, so the report holds defined values whatever the call fills in.
  // Sample 250 gets the time 2.5 s.
  replay_report p{index, index / 100.0, 0, 0, 0, 0, 0};
  hrspo2_alg(s.ir, s.red, s.ble_hr, &p.hr, &p.spo2, &p.sq, &p.interval, &p.ready, s.ax, s.ay,
             s.az);
  if (!isfinite(p.hr) || !isfinite(p.spo2) || !isfinite(p.sq)) ++r->nonfinite;
  return p;
}

bool emulate_driver_part(bool newer_part, std::string* why) {
  if (!make_dir("/sys/class/sensors") || !make_dir(kDriverDir)) {
    *why = std::string("cannot create ") + kDriverDir + ": " + strerror(errno) +
           " (run inside a phone root, e.g. scripts/sandbox-run)";
    return false;
  }
  std::string dir = kDriverDir;
  // The files the driver always has: the library writes lib_ver and polls
  // eol_test (0: no factory test).
  bool ok = write_text(dir + "/led_current", newer_part ? "0" : "85") &&
            write_text(dir + "/lib_ver", "") && write_text(dir + "/eol_test", "0");
  if (newer_part) {
    ok = ok && write_text(dir + "/led_current2", "255") && write_text(dir + "/led_current1", "255");
  }
  if (!ok) *why = "cannot write the LED register files under " + dir;
  return ok;
}

void quiet_library_log(bool quiet) {
  __android_log_set_minimum_priority(quiet ? ANDROID_LOG_SILENT : ANDROID_LOG_DEFAULT);
}

replay_result run_replay(const std::vector<replay_sample>& samples, int log_enable) {
  replay_result result;
  double start = monotonic_seconds();
  reset_state(log_enable);
  for (size_t i = 0; i < samples.size(); ++i) {
    replay_report p = play_sample(samples[i], i, &result);
    // Calls that are not ready leave no report, but play_sample has already counted their
    // non-finite results.
    if (p.ready) result.reports.push_back(p);
  }
  close_state();
  // The time covers reset and close as well as the calls.
  result.seconds = monotonic_seconds() - start;
  result.calls = samples.size();
  return result;
}
