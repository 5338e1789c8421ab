// libFuzzer target for the CSV readers of hrspo2-replay and hrspo2-accuracy:
// any bytes as a wrist recording, a reference file or a library log, and what
// the tools then make of an accepted file (the 100 Hz resampling and the
// counts of a recording, the scores of a reference).
#include <fcntl.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "replay_input.h"
#include "replay_score.h"

namespace {

std::string* g_path;

void RemoveFile() { unlink(g_path->c_str()); }

void WriteInput(const uint8_t* data, size_t size) {
  const int fd = open(g_path->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  close(fd);
}

void CheckRecording(const std::vector<recording_row>& rows, uint8_t pick) {
  for (const recording_row& r : rows) {
    for (double v : {r.ppg1, r.ppg2, r.acc_x_g, r.acc_y_g, r.acc_z_g}) {
      if (!isfinite(v)) __builtin_trap();
    }
  }
  const std::vector<recording_row> resampled = resample_125_to_100(rows);
  const size_t expected = rows.empty() ? 0 : (rows.size() - 1) * 4 / 5 + 1;
  if (resampled.size() != expected) __builtin_trap();
  const int maxcount = (pick & 1) ? kNewerPartMaxcount : kOlderPartMaxcount;
  const count_mapping mapping{maxcount, 0.70, 0.01, (pick & 2) ? 0.5 : 1.0, (pick & 4) ? 2 : 1};
  const std::vector<replay_sample> samples = recording_to_samples(resampled, mapping);
  if (samples.size() != resampled.size()) __builtin_trap();
  for (const replay_sample& s : samples) {
    if (s.ir < 0 || s.ir > maxcount || s.red < 0 || s.red > maxcount || s.ble_hr != 0) {
      __builtin_trap();
    }
  }
}

// One report every 0.7 s, at 86 BPM, over the first minute.
void CheckReference(const std::vector<reference_window>& windows) {
  std::vector<replay_report> reports;
  for (size_t i = 70; i < 6000; i += 70) {
    reports.push_back({i, i / 100.0, 1, 86.0f, 0.5f, 1.0f, 70});
  }
  const recording_score score = score_reports(reports, windows);
  if (score.windows != static_cast<int>(windows.size()) ||
      score.per_window.size() != windows.size() || score.reported > score.windows ||
      score.within5 > score.reported || !(score.mae >= 0) || !isfinite(score.mae)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  g_path = new std::string(std::string(tmp ? tmp : "/tmp") + "/hrspo2-csv-fuzz-XXXXXX");
  const int fd = mkstemp(&(*g_path)[0]);
  if (fd < 0) abort();
  close(fd);
  atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  WriteInput(data + 1, size - 1);
  std::string why;
  switch (pick % 3) {
    case 0: {
      std::vector<recording_row> rows;
      if (read_recording_csv(*g_path, &rows, &why)) CheckRecording(rows, pick >> 2);
      break;
    }
    case 1: {
      std::vector<reference_window> windows;
      if (read_reference_csv(*g_path, &windows, &why)) CheckReference(windows);
      break;
    }
    default: {
      std::vector<replay_sample> samples;
      read_hrm_log_csv(*g_path, &samples, &why);
      break;
    }
  }
  return 0;
}
