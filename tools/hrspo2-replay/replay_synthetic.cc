#include "replay_synthetic.h"

#include <limits.h>
#include <math.h>
#include <sys/resource.h>

#include "hrspo2_api.h"

namespace {

constexpr size_t kHour = 360000;

long max_rss_kb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

replay_sample synthetic_generator::next(size_t i) {
  double t = i / 100.0;
  double bpm = 70 + 30 * sin(2 * M_PI * t / 1800);
  phase_ += 2 * M_PI * bpm / 60.0 / 100.0;
  double dc = 0.7 * maxcount_;
  double wave = sin(phase_) + 0.3 * sin(2 * phase_ + 0.5);
  int ir = static_cast<int>(lround(dc * (1 + 0.01 * wave)));
  int red = static_cast<int>(lround(0.9 * dc * (1 + 0.008 * wave)));
  bool finger_off = fmod(t, 600) >= 590;
  bool wild = fmod(t, 3600) >= 1800 && fmod(t, 3600) < 1805;
  bool moving = fmod(t, 900) < 60;
  if (finger_off) ir = red = maxcount_ / 20;
  if (wild) ir = red = (i % 2) ? INT_MAX : INT_MIN;
  float az = 9.8f, ax = 0;
  if (moving) {
    az = static_cast<float>(9.8 + 6 * sin(2 * M_PI * 2.1 * t));
    ax = static_cast<float>(3 * sin(2 * M_PI * 1.05 * t));
  }
  return {ir, red, 0, ax, 0, az};
}

soak_result run_synthetic(double seconds, int maxcount) {
  soak_result r;
  synthetic_generator gen(maxcount);
  const size_t samples = static_cast<size_t>(seconds * 100);
  double start = monotonic_seconds();
  reset_state(0);
  for (size_t i = 0; i < samples; ++i) {
    replay_report p = play_sample(gen.next(i), i, &r.replay);
    if (p.ready && p.hr > 0) ++r.hr_reports;
    if (i + 1 == kHour) r.max_rss_kb_first_hour = max_rss_kb();
  }
  close_state();
  r.replay.seconds = monotonic_seconds() - start;
  r.replay.calls = samples;
  r.max_rss_kb_end = max_rss_kb();
  return r;
}
