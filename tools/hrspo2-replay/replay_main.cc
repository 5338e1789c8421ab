// hrspo2-replay: stands in for the sensor service and replays a measurement
// through the library's entry points, printing every report with its time.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "replay_digest.h"
#include "replay_driver.h"
#include "replay_input.h"
#include "replay_score.h"
#include "replay_svg.h"
#include "replay_synthetic.h"
#include "tool_options.h"

namespace {

struct options {
  std::string input;
  std::string reference;
  std::string svg;
  bool newer_part = false;
  bool log = false;
  bool quiet = false;
  bool android_log = false;
  double synthetic_s = 0;
  count_mapping mapping{kOlderPartMaxcount, 0.70, 0.01, 1.0, 1};
};

const char kUsage[] =
    "usage: hrspo2-replay [options] INPUT.csv | --synthetic SECONDS\n"
    "  INPUT: a CSV log of the library (header \"#<version>No, IR, RED, ...\") or a\n"
    "         125 Hz wrist recording (ppg1, ppg2, acc_x_g, acc_y_g, acc_z_g)\n"
    "         whose PPG rises with blood volume; as the counts measure received\n"
    "         light, which falls when blood volume rises, they are DC - gain * PPG\n"
    "  --synthetic S       soak run: S seconds of a generated measurement (drifting rate,\n"
    "                      motion, finger off, wild counts); prints figures only\n"
    "  --part older|newer  emulated sensor part (default older)\n"
    "  --ref FILE          reference windows (default: INPUT with .ref.csv)\n"
    "  --svg FILE          draw the reported heart rate against the reference\n"
    "  --dc F              DC level, fraction of full scale (default 0.70)\n"
    "  --ac F              pulse amplitude, fraction of DC (default 0.01)\n"
    "  --red ppg1|ppg2     PPG column feeding red (default ppg1, the IR signal)\n"
    "  --red-scale S       red pulse amplitude relative to IR (default 1)\n"
    "  --log               reset_state(1): the library writes its CSV log\n"
    "  --android-log       show the library's Android log lines (stderr)\n"
    "  --quiet             summary only\n";

const tool_options::ToolOption kOptions[] = {
    {"--part", true},      {"--ref", true},          {"--svg", true},       {"--dc", true},
    {"--ac", true},        {"--red", true},          {"--red-scale", true}, {"--log", false},
    {"--synthetic", true}, {"--android-log", false}, {"--quiet", false}};

// False for a value the option does not take.
bool apply_option(const tool_options::ToolArg& arg, options* o) {
  const std::string a = arg.name;
  const char* v = arg.value;
  if (a == "--part") {
    if (strcmp(v, "older") && strcmp(v, "newer")) return false;
    o->newer_part = strcmp(v, "newer") == 0;
  } else if (a == "--ref") {
    o->reference = v;
  } else if (a == "--svg") {
    o->svg = v;
  } else if (a == "--dc") {
    o->mapping.dc_fraction = atof(v);
  } else if (a == "--ac") {
    o->mapping.ac_fraction = atof(v);
  } else if (a == "--red") {
    if (strcmp(v, "ppg1") && strcmp(v, "ppg2")) return false;
    o->mapping.red_channel = strcmp(v, "ppg2") == 0 ? 2 : 1;
  } else if (a == "--red-scale") {
    o->mapping.red_ac_scale = atof(v);
  } else if (a == "--log") {
    o->log = true;
  } else if (a == "--synthetic") {
    o->synthetic_s = atof(v);
    if (!(o->synthetic_s > 0)) return false;
  } else if (a == "--android-log") {
    o->android_log = true;
  } else if (a == "--quiet") {
    o->quiet = true;
  }
  return true;
}

// -1 when the line is one to run, else the exit status.
int parse_args(int argc, char** argv, options* o) {
  tool_options::ToolArgs args = tool_options::StartToolArgs("hrspo2-replay", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (arg.name == nullptr) {
      if (!o->input.empty())
        return tool_options::RefuseToolArgs("hrspo2-replay", "a second input", arg.value, kUsage);
      o->input = arg.value;
    } else if (!apply_option(arg, o)) {
      return tool_options::RefuseToolArgs("hrspo2-replay", "bad value", arg.value, kUsage);
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  o->mapping.maxcount = o->newer_part ? kNewerPartMaxcount : kOlderPartMaxcount;
  if (o->input.empty() && !(o->synthetic_s > 0)) {
    return tool_options::RefuseToolArgs("hrspo2-replay", "INPUT or --synthetic expected", nullptr,
                                        kUsage);
  }
  if (!(o->mapping.dc_fraction > 0 && o->mapping.dc_fraction <= 1)) {
    return tool_options::RefuseToolArgs("hrspo2-replay", "--dc must be above 0 and at most 1",
                                        nullptr, kUsage);
  }
  return -1;
}

bool is_library_log(const std::string& path) {
  std::ifstream in(path);
  std::string first;
  return std::getline(in, first) && !first.empty() && first[0] == '#';
}

bool load_samples(const options& o, std::vector<replay_sample>* samples, std::string* why) {
  if (is_library_log(o.input)) return read_hrm_log_csv(o.input, samples, why);
  std::vector<recording_row> rows;
  if (!read_recording_csv(o.input, &rows, why)) return false;
  *samples = recording_to_samples(resample_125_to_100(rows), o.mapping);
  return true;
}

std::string default_reference(const std::string& input) {
  const std::string ext = ".csv";
  if (input.size() <= ext.size() || input.compare(input.size() - ext.size(), ext.size(), ext))
    return "";
  std::string ref = input.substr(0, input.size() - ext.size()) + ".ref.csv";
  return std::ifstream(ref) ? ref : "";
}

void print_reports(const replay_result& r) {
  printf("%10s %5s %8s %8s %8s %8s\n", "time_s", "ready", "hr", "spo2", "sq", "interval");
  for (const replay_report& p : r.reports)
    printf("%10.2f %5d %8.2f %8.4f %8.4f %8d\n", p.time_s, p.ready, p.hr, p.spo2, p.sq,
           p.interval);
}

int run_soak(const options& o) {
  std::string why;
  if (!emulate_driver_part(o.newer_part, &why)) {
    fprintf(stderr, "hrspo2-replay: %s\n", why.c_str());
    return 1;
  }
  quiet_library_log(!o.android_log);
  soak_result s = run_synthetic(o.synthetic_s, o.mapping.maxcount);
  double duration = s.replay.calls / 100.0;
  printf("# synthetic: %zu samples (%.1f h), %zu heart-rate reports, %zu non-finite results\n",
         s.replay.calls, duration / 3600, s.hr_reports, s.replay.nonfinite);
  printf("# %.1f s wall, %.0fx real time, %.2f us per sample\n", s.replay.seconds,
         s.replay.seconds > 0 ? duration / s.replay.seconds : 0.0,
         s.replay.calls ? s.replay.seconds * 1e6 / s.replay.calls : 0.0);
  if (s.max_rss_kb_first_hour)
    printf("# max RSS after the first hour %ld kB, at the end %ld kB\n", s.max_rss_kb_first_hour,
           s.max_rss_kb_end);
  return s.replay.nonfinite ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  const int verdict = parse_args(argc, argv, &o);
  if (verdict >= 0) return verdict;
  std::string why;
  if (o.synthetic_s > 0) return run_soak(o);
  std::vector<replay_sample> samples;
  if (!load_samples(o, &samples, &why)) {
    fprintf(stderr, "hrspo2-replay: %s\n", why.c_str());
    return 1;
  }
  // Without the driver's files the library sees no LED registers and no
  // finger, and every window would go unreported.
  if (!emulate_driver_part(o.newer_part, &why)) {
    fprintf(stderr, "hrspo2-replay: %s\n", why.c_str());
    return 1;
  }

  quiet_library_log(!o.android_log);
  replay_result r = run_replay(samples, o.log ? 1 : 0);
  if (!o.quiet) print_reports(r);
  double duration = r.calls / 100.0;
  printf("# %zu samples (%.1f s), %zu reports, %zu non-finite results, %.0fx real time\n",
         r.calls, duration, r.reports.size(), r.nonfinite,
         r.seconds > 0 ? duration / r.seconds : 0.0);
  printf("# report digest 0x%08x (the same on every target)\n", report_digest(r.reports));

  std::string ref_path = o.reference.empty() ? default_reference(o.input) : o.reference;
  std::vector<reference_window> ref;
  if (!ref_path.empty()) {
    if (!read_reference_csv(ref_path, &ref, &why)) {
      fprintf(stderr, "hrspo2-replay: %s\n", why.c_str());
      return 1;
    }
    recording_score s = score_reports(r.reports, ref);
    printf("# against %s: MAE %.2f BPM over %d of %d windows, %.1f %% within 5 BPM, "
           "%.1f %% with a report\n",
           ref_path.c_str(), s.mae, s.reported, s.windows,
           s.windows ? 100.0 * s.within5 / s.windows : 0.0,
           s.windows ? 100.0 * s.reported / s.windows : 0.0);
    if (s.reported == 0) {
      fprintf(stderr, "hrspo2-replay: no reference window of %d got a heart-rate report\n",
              s.windows);
      return 1;
    }
  }
  if (!o.svg.empty()) {
    if (!write_replay_svg(o.svg, o.input, r.reports, ref, duration, &why)) {
      fprintf(stderr, "hrspo2-replay: %s\n", why.c_str());
      return 1;
    }
    printf("# wrote %s\n", o.svg.c_str());
  }
  return r.nonfinite ? 1 : 0;
}
