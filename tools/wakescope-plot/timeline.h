#ifndef TOOLS_WAKESCOPE_PLOT_TIMELINE_H
#define TOOLS_WAKESCOPE_PLOT_TIMELINE_H

// What an engineer looks for in the event log, as spans and marks on the
// uptime axis of one run: screen on/off, suspends, wakelocks held with the
// screen off, battery level, first inputs after idle and control messages.

#include <string>
#include <vector>

#include "event_log_reader.h"

namespace wakescope_plot {

struct Span {
  double start = 0;
  double end = 0;
  std::string label;
};

struct Mark {
  double at = 0;
  std::string label;
};

struct BatteryPoint {
  double at = 0;
  int percent = 0;
};

struct Timeline {
  std::string title;  // the run's path and date line
  double first = 0;   // uptime range covered by the records
  double last = 0;
  std::vector<Span> screen_off;     // from a screen-off to the next screen-on (or the end)
  std::vector<Span> suspended;      // sleep-enter to sleep-exit pairs
  std::vector<Mark> wakelocks;      // names held, read while the screen was off
  std::vector<BatteryPoint> battery;
  std::vector<Mark> inputs;         // first input after a quiet spell, and idle limits passed
  std::vector<Mark> control;        // other control messages
  size_t unpaired_sleep_records = 0;
};

Timeline BuildTimeline(const LogGeneration& generation);

// The wakelock names of a wakelock record's text (separated by white space).
std::vector<std::string> WakelockNames(const std::string& text);

}  // namespace wakescope_plot

#endif
