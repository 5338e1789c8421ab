/*
 * Matches time-ordered reports to reference windows and sums up the errors. One index moves
 * forward past reports too old for the current window, while a second scans the window itself, so
 * overlapping windows can share reports.
 */
#include "replay_score.h"

#include <math.h>

#include <algorithm>

// Takes a copy, so sorting leaves the caller's order alone. 3, 1, 4, 2 gives 2.5.
double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

recording_score score_reports(const std::vector<replay_report>& reports,
                              const std::vector<reference_window>& reference) {
  recording_score score;
  double error_sum = 0;
  size_t first = 0;  // reports are in time order, windows start in order
  for (const reference_window& w : reference) {
    while (first < reports.size() && reports[first].time_s < w.start_s) ++first;
    window_score ws{false, 0, 0};
    for (size_t i = first; i < reports.size() && reports[i].time_s < w.end_s; ++i) {
      if (reports[i].hr > 0) {
        ws.reported = true;
        // Later reports overwrite earlier ones, which leaves the newest.
        ws.hr = reports[i].hr;
      }
    }
    ++score.windows;
    if (ws.reported) {
      ws.error = fabs(ws.hr - w.bpm);
      ++score.reported;
      error_sum += ws.error;
      if (ws.error <= 5.0) ++score.within5;
    }
    // Windows without a report are stored too, so per_window lines up with the reference by index.
    score.per_window.push_back(ws);
  }
  score.mae = score.reported ? error_sum / score.reported : 0;
  return score;
}
