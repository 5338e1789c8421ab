#include "timeline.h"

#include <stdlib.h>

#include <algorithm>
#include <sstream>

namespace wakescope_plot {
namespace {

constexpr int kScreenOff = 2;
constexpr int kScreenOn = 3;
constexpr int kSleepEnter = 101;
constexpr int kSleepExit = 102;
constexpr int kUserInput = 103;
constexpr int kUserIdle = 104;
constexpr int kWakelocks = 106;
constexpr int kBattery = 108;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

void AddControlMark(Timeline* t, const LogRecord& r) {
  std::string label = std::to_string(r.code);
  if (!r.text.empty()) label += ": " + FirstLine(r.text);
  t->control.push_back({r.stamp, label});
}

}  // namespace

std::vector<std::string> WakelockNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream words(text);
  std::string name;
  while (words >> name) names.push_back(name);
  return names;
}

Timeline BuildTimeline(const LogGeneration& generation) {
  Timeline t;
  t.title = generation.path + (generation.date_line.empty() ? "" : "  (" + generation.date_line + ")");
  bool have_range = false;
  bool screen_off = false;
  double off_since = 0;
  bool sleeping = false;
  double sleep_since = 0;
  for (const LogRecord& r : generation.records) {
    if (!have_range) t.first = t.last = r.stamp;
    have_range = true;
    t.first = std::min(t.first, r.stamp);
    t.last = std::max(t.last, r.stamp);
    switch (r.code) {
      case kScreenOff:
        if (!screen_off) off_since = r.stamp;
        screen_off = true;
        AddControlMark(&t, r);
        break;
      case kScreenOn:
        if (screen_off) t.screen_off.push_back({off_since, r.stamp, "screen off"});
        screen_off = false;
        AddControlMark(&t, r);
        break;
      case kSleepEnter:
        if (sleeping) ++t.unpaired_sleep_records;
        sleeping = true;
        sleep_since = r.stamp;
        break;
      case kSleepExit:
        if (sleeping) {
          t.suspended.push_back({sleep_since, r.stamp, "suspended"});
        } else {
          ++t.unpaired_sleep_records;
        }
        sleeping = false;
        break;
      case kUserInput:
        t.inputs.push_back({r.stamp, "input " + r.text});
        break;
      case kUserIdle:
        t.inputs.push_back({r.stamp, "idle " + r.text + " s"});
        break;
      case kWakelocks: {
        std::string names;
        for (const std::string& n : WakelockNames(r.text)) names += (names.empty() ? "" : " ") + n;
        t.wakelocks.push_back({r.stamp, names});
        break;
      }
      case kBattery:
        t.battery.push_back({r.stamp, atoi(r.text.c_str())});
        break;
      case 1: case 6: case 7: case 8: case 9: case 10:
        AddControlMark(&t, r);
        break;
      default:
        break;  // suspend statistics and CPU records are not drawn
    }
  }
  if (screen_off) t.screen_off.push_back({off_since, t.last, "screen off"});
  if (sleeping) ++t.unpaired_sleep_records;
  return t;
}

}  // namespace wakescope_plot
