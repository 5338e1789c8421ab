#ifndef HRSPO2_REPLAY_SVG_H
#define HRSPO2_REPLAY_SVG_H

// A picture of one replay: reported heart rate over time against the
// reference, status codes as marks along the bottom.

#include <string>
#include <vector>

#include "replay_driver.h"
#include "replay_input.h"

bool write_replay_svg(const std::string& path, const std::string& title,
                      const std::vector<replay_report>& reports,
                      const std::vector<reference_window>& reference, double duration_s,
                      std::string* why);

#endif
