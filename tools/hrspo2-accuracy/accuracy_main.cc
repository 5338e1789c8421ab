// hrspo2-accuracy: replays the twelve shared wrist recordings and compares,
// per reference window, the newest heart-rate report with the ECG rate.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "replay_driver.h"
#include "replay_input.h"
#include "replay_score.h"

namespace {

const char* const kRecordings[] = {"01_TYPE01", "02_TYPE02", "03_TYPE02", "04_TYPE01",
                                   "04_TYPE02", "05_TYPE02", "06_TYPE02", "07_TYPE02",
                                   "08_TYPE02", "10_TYPE02", "11_TYPE02", "12_TYPE02"};

// The protocol rests for the first and the last 30 s; windows lying wholly
// inside those stretches show the tracker without motion artefacts.
constexpr double kRestSpan = 30;

double rest_mae(const recording_score& s, const std::vector<reference_window>& ref, double end_s,
                int* count) {
  double sum = 0;
  *count = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    bool rest = ref[i].end_s <= kRestSpan || ref[i].start_s >= end_s - kRestSpan;
    if (!rest || !s.per_window[i].reported) continue;
    sum += s.per_window[i].error;
    ++*count;
  }
  return *count ? sum / *count : 0;
}

struct totals {
  double mae_sum = 0;
  double rest_sum = 0;
  int rest_windows = 0;
  int recordings = 0;
  int windows = 0, reported = 0, within5 = 0;
  double error_sum = 0;
};

bool score_one(const std::string& dir, const char* name, bool newer_part, totals* t) {
  std::string why;
  std::vector<recording_row> rows;
  std::vector<reference_window> ref;
  if (!read_recording_csv(dir + "/" + name + ".csv", &rows, &why) ||
      !read_reference_csv(dir + "/" + name + ".ref.csv", &ref, &why)) {
    fprintf(stderr, "hrspo2-accuracy: %s\n", why.c_str());
    return false;
  }
  count_mapping m{newer_part ? kNewerPartMaxcount : kOlderPartMaxcount, 0.70, 0.01, 1.0, 1};
  replay_result r = run_replay(recording_to_samples(resample_125_to_100(rows), m), 0);
  recording_score s = score_reports(r.reports, ref);
  int rest = 0;
  double rest_error = rest_mae(s, ref, r.calls / 100.0, &rest);
  printf("%-10s %8d %9.2f %11.1f %12.1f %9.2f (%d)\n", name, s.windows, s.mae,
         s.windows ? 100.0 * s.within5 / s.windows : 0.0,
         s.windows ? 100.0 * s.reported / s.windows : 0.0, rest_error, rest);
  t->rest_sum += rest_error * rest;
  t->rest_windows += rest;
  t->mae_sum += s.mae;
  t->recordings += 1;
  t->windows += s.windows;
  t->reported += s.reported;
  t->within5 += s.within5;
  t->error_sum += s.mae * s.reported;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "../shared/data/ppg/spc2015";  // beside the repository
  bool newer_part = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--part") && i + 1 < argc) {
      newer_part = !strcmp(argv[++i], "newer");
    } else if (argv[i][0] != '-') {
      dir = argv[i];
    } else {
      fprintf(stderr, "usage: hrspo2-accuracy [--part older|newer] [RECORDING_DIR]\n");
      return 2;
    }
  }
  std::string why;
  if (!emulate_driver_part(newer_part, &why))
    fprintf(stderr, "hrspo2-accuracy: warning: %s; the library keeps its default part\n",
            why.c_str());
  quiet_library_log(true);
  printf("%-10s %8s %9s %11s %12s %9s\n", "recording", "windows", "MAE_BPM", "within5_%",
         "reported_%", "rest_MAE (windows)");
  totals t;
  for (const char* name : kRecordings)
    if (!score_one(dir, name, newer_part, &t)) return 1;
  printf("%-10s %8d %9.2f %11.1f %12.1f   (MAE: mean of the recordings)\n", "overall", t.windows,
         t.recordings ? t.mae_sum / t.recordings : 0.0,
         t.windows ? 100.0 * t.within5 / t.windows : 0.0,
         t.windows ? 100.0 * t.reported / t.windows : 0.0);
  printf("%-10s %8s %9.2f   (MAE over all reported windows)\n", "pooled", "",
         t.reported ? t.error_sum / t.reported : 0.0);
  printf("%-10s %8d %9.2f   (MAE over the reported windows of the two rest stretches)\n", "rest",
         t.rest_windows, t.rest_windows ? t.rest_sum / t.rest_windows : 0.0);
  return 0;
}
