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

namespace {

long long now_ns() { return static_cast<long long>(monotonic_seconds() * 1e9); }

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3600;
  bool newer = false;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--newer")) {
      newer = true;
    } else if (!strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = atof(argv[++i]);
    } else if (!strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else {
      runs = 0;
    }
    if (!(seconds >= 0.01 && seconds <= 7 * 86400) || runs < 1) {  // one call to a week
      fprintf(stderr,
              "usage: hrspo2-bench [--newer] [--seconds S] [--runs N]\n"
              "  --runs N  replay the measurement N times and keep each call's fastest time,\n"
              "            which leaves out what other processes took on a loaded machine\n");
      return 2;
    }
  }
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
