// hrspo2-bench: the cost of hrspo2_alg per call on the synthetic soak
// measurement (steady state, percentiles and the worst single call).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hrspo2_api.h"
#include "replay_driver.h"
#include "replay_synthetic.h"
#include "tool_options.h"

namespace {

long long now_ns() { return static_cast<long long>(monotonic_seconds() * 1e9); }

const char kUsage[] =
    "usage: hrspo2-bench [--newer] [--seconds S] [--runs N]\n"
    "  --runs N  replay the measurement N times and keep each call's fastest time,\n"
    "            which leaves out what other processes took on a loaded machine\n";

const tool_options::ToolOption kOptions[] = {
    {"--newer", false}, {"--seconds", true}, {"--runs", true}};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3600;
  bool newer = false;
  int runs = 1;
  tool_options::ToolArgs args = tool_options::StartToolArgs("hrspo2-bench", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (tool_options::IsOption(arg, "--newer")) {
      newer = true;
    } else if (tool_options::IsOption(arg, "--seconds")) {
      seconds = atof(arg.value);
    } else if (tool_options::IsOption(arg, "--runs")) {
      runs = atoi(arg.value);
    } else {
      return tool_options::RefuseToolArgs("hrspo2-bench", "unexpected argument", arg.value, kUsage);
    }
    if (!(seconds >= 0.01 && seconds <= 7 * 86400) || runs < 1) {  // one call to a week
      return tool_options::RefuseToolArgs("hrspo2-bench", "bad value", arg.value, kUsage);
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  std::string why;
  if (!emulate_driver_part(newer, &why)) {
    fprintf(stderr, "hrspo2-bench: %s\n", why.c_str());
    return 1;
  }
  quiet_library_log(true);
  const size_t samples = static_cast<size_t>(seconds * 100);
  std::vector<int> cost(samples, 2000000000);
  for (int run = 0; run < runs; ++run) {
    synthetic_generator gen(newer ? kNewerPartMaxcount : kOlderPartMaxcount);
    reset_state(0);
    for (size_t i = 0; i < samples; ++i) {
      replay_sample s = gen.next(i);
      float hr, spo2, sq;
      int interval, ready;
      long long t0 = now_ns();
      hrspo2_alg(s.ir, s.red, 0, &hr, &spo2, &sq, &interval, &ready, s.ax, s.ay, s.az);
      long long dt = now_ns() - t0;
      cost[i] = std::min(cost[i], static_cast<int>(std::min<long long>(dt, 2000000000LL)));
    }
    close_state();
  }
  size_t worst_at = 0;
  for (size_t i = 0; i < samples; ++i)
    if (cost[i] > cost[worst_at]) worst_at = i;
  long long total = 0;
  for (int c : cost) total += c;
  std::vector<int> sorted = cost;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double p) { return sorted[static_cast<size_t>(p * (sorted.size() - 1))]; };
  printf("hrspo2_alg over %zu calls (%s part%s): mean %.0f ns, median %d ns, p99 %d ns, "
         "p99.99 %d ns, worst %d ns at call %zu (t = %.2f s)\n",
         samples, newer ? "newer" : "older", runs > 1 ? ", fastest of the runs" : "",
         static_cast<double>(total) / samples, pct(0.5), pct(0.99), pct(0.9999), cost[worst_at],
         worst_at, worst_at / 100.0);
  printf("real-time factor of the calls alone: %.0fx\n", seconds * 1e9 / total);
  return 0;
}
