// hrspo2-accuracy: replays every wrist recording of a folder that has a
// reference (X.csv beside X.ref.csv) and compares, per reference window, the
// newest heart-rate report with the ECG rate.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "recording_set.h"
#include "replay_driver.h"
#include "replay_input.h"
#include "replay_score.h"
#include "tool_options.h"

namespace {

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
  std::vector<double> maes;  // of the recordings with a reported window
  double rest_sum = 0;
  int rest_windows = 0;
  int windows = 0, reported = 0, within5 = 0;
  double error_sum = 0;
};

bool score_one(const std::string& dir, const std::string& name, bool newer_part, totals* t) {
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
  // Without a report there is no error to average: the MAE column says so.
  char mae[16] = "        -";
  if (s.reported) snprintf(mae, sizeof(mae), "%9.2f", s.mae);
  printf("%-10s %8d %s %11.1f %12.1f %9.2f (%d)\n", name.c_str(), s.windows, mae,
         s.windows ? 100.0 * s.within5 / s.windows : 0.0,
         s.windows ? 100.0 * s.reported / s.windows : 0.0, rest_error, rest);
  t->rest_sum += rest_error * rest;
  t->rest_windows += rest;
  if (s.reported) t->maes.push_back(s.mae);
  t->windows += s.windows;
  t->reported += s.reported;
  t->within5 += s.within5;
  t->error_sum += s.mae * s.reported;
  return true;
}

void print_totals(const totals& t) {
  double mean = 0;
  for (double m : t.maes) mean += m;
  if (!t.maes.empty()) mean /= t.maes.size();
  printf("%-10s %8d %9.2f %11.1f %12.1f   (MAE: mean of %zu recordings with a report)\n",
         "overall", t.windows, mean, t.windows ? 100.0 * t.within5 / t.windows : 0.0,
         t.windows ? 100.0 * t.reported / t.windows : 0.0, t.maes.size());
  printf("%-10s %8s %9.2f   (MAE: median of the same recordings)\n", "median", "",
         median_of(t.maes));
  printf("%-10s %8s %9.2f   (MAE over all reported windows)\n", "pooled", "",
         t.reported ? t.error_sum / t.reported : 0.0);
  printf("%-10s %8d %9.2f   (MAE over the reported windows of the two rest stretches)\n", "rest",
         t.rest_windows, t.rest_windows ? t.rest_sum / t.rest_windows : 0.0);
}

const char kDefaultDir[] = "../shared/data/ppg/spc2015";  // beside the repository

const char kUsage[] =
    "usage: hrspo2-accuracy [--part older|newer] [RECORDING_DIR]\n"
    "  scores every X.csv of RECORDING_DIR that has an X.ref.csv (default "
    "../shared/data/ppg/spc2015);\n"
    "  the PPG rises with blood volume and is fed as counts DC - gain * PPG\n";

const tool_options::ToolOption kOptions[] = {{"--part", true}};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = kDefaultDir;
  bool newer_part = false;
  tool_options::ToolArgs args =
      tool_options::StartToolArgs("hrspo2-accuracy", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (arg.name == nullptr) {
      dir = arg.value;
    } else if (!strcmp(arg.value, "older") || !strcmp(arg.value, "newer")) {
      newer_part = !strcmp(arg.value, "newer");
    } else {
      return tool_options::RefuseToolArgs("hrspo2-accuracy", "bad value", arg.value, kUsage);
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  std::string why;
  std::vector<std::string> names;
  if (!list_scored_recordings(dir, &names, &why)) {
    fprintf(stderr, "hrspo2-accuracy: %s\n", why.c_str());
    return 1;
  }
  if (names.empty()) {
    fprintf(stderr, "hrspo2-accuracy: no recording with a reference (X.csv and X.ref.csv) in %s\n",
            dir.c_str());
    return 1;
  }
  if (!emulate_driver_part(newer_part, &why)) {
    fprintf(stderr, "hrspo2-accuracy: %s\n", why.c_str());
    return 1;
  }
  quiet_library_log(true);
  printf("%-10s %8s %9s %11s %12s %9s\n", "recording", "windows", "MAE_BPM", "within5_%",
         "reported_%", "rest_MAE (windows)");
  totals t;
  for (const std::string& name : names)
    if (!score_one(dir, name, newer_part, &t)) return 1;
  print_totals(t);
  if (t.reported == 0) {
    fprintf(stderr, "hrspo2-accuracy: no reference window of %d got a heart-rate report\n",
            t.windows);
    return 1;
  }
  return 0;
}
