#ifndef HRSPO2_REPLAY_SCORE_H
#define HRSPO2_REPLAY_SCORE_H

// Scores reported heart rates against ECG reference windows: per window the
// newest heart-rate report (hr > 0) whose time lies inside it.

#include <vector>

#include "replay_driver.h"
#include "replay_input.h"

struct window_score {
  bool reported;  // a heart-rate report fell inside the window
  double hr;      // that report
  double error;   // |hr - reference|, 0 when not reported
};

struct recording_score {
  int windows = 0;
  int reported = 0;    // windows with any heart-rate report
  int within5 = 0;     // windows whose report is within 5 BPM (of all windows)
  double mae = 0;      // mean absolute error over the reported windows
  std::vector<window_score> per_window;
};

// The middle value, or the mean of the two middle values; 0 for none.
double median_of(std::vector<double> values);

recording_score score_reports(const std::vector<replay_report>& reports,
                              const std::vector<reference_window>& reference);

#endif
