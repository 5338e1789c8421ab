// wakescope-plot LOG... --svg FILE: one picture of the wake monitor's event
// log generations, oldest first, for an engineer asking why a phone did not
// sleep.

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "event_log_reader.h"
#include "svg_timeline.h"
#include "timeline.h"
#include "tool_options.h"

namespace {

using namespace wakescope_plot;

const char kUsage[] =
    "usage: wakescope-plot LOG... --svg FILE\n"
    "  LOG: event log files (/data/log/wakescope.log0 ... log3); generations are drawn oldest\n"
    "  first (log3 before log0), other names in the order given. Malformed or cut lines are\n"
    "  skipped and counted.\n";
const tool_options::ToolOption kOptions[] = {{"--svg", true}};

// The generation digit at the end of a log file's name, or -1.
int GenerationOf(const std::string& path) {
  if (path.size() < 5 || path.compare(path.size() - 5, 4, ".log") != 0) return -1;
  const char last = path.back();
  return last >= '0' && last <= '9' ? last - '0' : -1;
}

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  data << in.rdbuf();
  *out = data.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> logs;
  std::string svg_path;
  tool_options::ToolArgs args = tool_options::StartToolArgs("wakescope-plot", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (tool_options::IsOption(arg, "--svg")) {
      svg_path = arg.value;
    } else {
      logs.push_back(arg.value);
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  if (logs.empty() || svg_path.empty()) {
    return tool_options::RefuseToolArgs("wakescope-plot", "LOG and --svg FILE expected", nullptr,
                                        kUsage);
  }
  std::stable_sort(logs.begin(), logs.end(),
                   [](const std::string& a, const std::string& b) { return GenerationOf(a) > GenerationOf(b); });
  std::vector<Timeline> runs;
  for (const std::string& path : logs) {
    std::string contents;
    if (!ReadWhole(path, &contents)) {
      fprintf(stderr, "wakescope-plot: cannot read %s: %s\n", path.c_str(), strerror(errno));
      continue;
    }
    const LogGeneration generation = ParseEventLog(path, contents);
    runs.push_back(BuildTimeline(generation));
    const Timeline& t = runs.back();
    printf("%s: %zu records, %zu lines skipped, %.3f-%.3f s, %zu screen-off spans, %zu suspends, "
           "%zu wakelock readings\n",
           path.c_str(), generation.records.size(), generation.skipped_lines, t.first, t.last,
           t.screen_off.size(), t.suspended.size(), t.wakelocks.size());
  }
  if (runs.empty()) return 1;
  std::ofstream out(svg_path, std::ios::binary | std::ios::trunc);
  out << RenderSvg(runs);
  if (!out.flush()) {
    fprintf(stderr, "wakescope-plot: cannot write %s\n", svg_path.c_str());
    return 1;
  }
  printf("wrote %s\n", svg_path.c_str());
  return 0;
}
