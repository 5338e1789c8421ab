#include "svg_timeline.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

namespace wakescope_plot {
namespace {

constexpr double kWidth = 1200;
constexpr double kLeft = 130;  // room for the lane names
constexpr double kRight = 30;
constexpr double kLaneHeight = 28;
constexpr double kWakelockLaneHeight = 90;
constexpr double kBatteryLaneHeight = 60;
constexpr double kControlLaneHeight = 40;
constexpr int kMaxAxisTicks = 10;  // a span holds at most about 8 steps

const char* const kLaneNames[] = {"screen off", "suspended", "wakelocks", "battery %", "input / idle",
                                  "control"};

std::string Fmt(const char* format, double a) {
  char text[64];
  snprintf(text, sizeof(text), format, a);
  return text;
}

struct Panel {
  double top;
  double from;
  double to;
  double X(double t) const {
    const double span = to > from ? to - from : 1;
    return kLeft + (t - from) / span * (kWidth - kLeft - kRight);
  }
};

double NiceStep(double span) {
  const double raw = span / 8;
  const double magnitude = pow(10, floor(log10(raw > 0 ? raw : 1)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * magnitude) return m * magnitude;
  }
  return 10 * magnitude;
}

void Rect(std::string* out, double x, double y, double w, double h, const char* fill, const std::string& tip) {
  *out += "<rect x='" + Fmt("%.1f", x) + "' y='" + Fmt("%.1f", y) + "' width='" + Fmt("%.1f", std::max(w, 1.0)) +
          "' height='" + Fmt("%.1f", h) + "' fill='" + fill + "'><title>" + EscapeXml(tip) + "</title></rect>\n";
}

void Text(std::string* out, double x, double y, const std::string& text, const char* extra = "") {
  *out += "<text x='" + Fmt("%.1f", x) + "' y='" + Fmt("%.1f", y) + "' " + extra + ">" + EscapeXml(text) +
          "</text>\n";
}

void Tick(std::string* out, double x, double y, double h, const char* colour, const std::string& tip) {
  *out += "<line x1='" + Fmt("%.1f", x) + "' x2='" + Fmt("%.1f", x) + "' y1='" + Fmt("%.1f", y) + "' y2='" +
          Fmt("%.1f", y + h) + "' stroke='" + colour + "' stroke-width='2'><title>" + EscapeXml(tip) +
          "</title></line>\n";
}

double DrawAxis(std::string* out, const Panel& p, double y) {
  *out += "<line x1='" + Fmt("%.1f", kLeft) + "' x2='" + Fmt("%.1f", kWidth - kRight) + "' y1='" + Fmt("%.1f", y) +
          "' y2='" + Fmt("%.1f", y) + "' stroke='black'/>\n";
  const double step = NiceStep(p.to - p.from);
  const double start = ceil(p.from / step) * step;
  // Counted, not summed: far from zero a step can be lost in the rounding.
  for (int k = 0; k <= kMaxAxisTicks && start + k * step <= p.to + 1e-9; ++k) {
    const double t = start + k * step;
    Tick(out, p.X(t), y, 5, "black", Fmt("%.3f s", t));
    Text(out, p.X(t), y + 17, Fmt(step < 1 ? "%.1f" : "%.0f", t), "font-size='10' text-anchor='middle'");
  }
  Text(out, kWidth - kRight, y + 30, "uptime (s)", "font-size='10' text-anchor='end'");
  return y + 40;
}

double DrawPanel(std::string* out, const Timeline& run, double top) {
  Panel p{top, run.first, run.last > run.first ? run.last : run.first + 1};
  Text(out, 10, top + 14, run.title, "font-size='13' font-weight='bold'");
  double y = top + 24;
  const double lane_heights[] = {kLaneHeight, kLaneHeight, kWakelockLaneHeight, kBatteryLaneHeight,
                                 kLaneHeight, kControlLaneHeight};
  double lane_top[6];
  for (int i = 0; i < 6; ++i) {
    lane_top[i] = y;
    Rect(out, kLeft, y, kWidth - kLeft - kRight, lane_heights[i] - 4, i % 2 ? "#f4f4f4" : "#fafafa", kLaneNames[i]);
    Text(out, 10, y + 16, kLaneNames[i], "font-size='11'");
    y += lane_heights[i];
  }
  for (const Span& s : run.screen_off) {
    Rect(out, p.X(s.start), lane_top[0] + 3, p.X(s.end) - p.X(s.start), kLaneHeight - 10, "#34495e",
         s.label + Fmt(" from %.3f", s.start) + Fmt(" to %.3f s", s.end));
  }
  for (const Span& s : run.suspended) {
    Rect(out, p.X(s.start), lane_top[1] + 3, p.X(s.end) - p.X(s.start), kLaneHeight - 10, "#8e44ad",
         s.label + Fmt(" from %.3f", s.start) + Fmt(" to %.3f s", s.end));
  }
  for (const Mark& m : run.wakelocks) {
    const double x = p.X(m.at);
    Tick(out, x, lane_top[2] + kWakelockLaneHeight - 14, 10, "#c0392b", Fmt("%.3f s: ", m.at) + m.label);
    Text(out, x, lane_top[2] + kWakelockLaneHeight - 16, m.label,
         ("font-size='9' fill='#c0392b' transform='rotate(-35 " + Fmt("%.1f", x) + " " +
          Fmt("%.1f", lane_top[2] + kWakelockLaneHeight - 16) + ")'").c_str());
  }
  if (!run.battery.empty()) {
    std::string points;
    const double base = lane_top[3] + kBatteryLaneHeight - 6;
    for (const BatteryPoint& b : run.battery) {
      const int level = std::min(std::max(b.percent, 0), 100);
      points += Fmt("%.1f,", p.X(b.at)) + Fmt("%.1f ", base - level * (kBatteryLaneHeight - 12) / 100.0);
    }
    *out += "<polyline fill='none' stroke='#27ae60' stroke-width='2' points='" + points + "'/>\n";
    Text(out, p.X(run.battery.back().at) + 4, base - 20, std::to_string(run.battery.back().percent) + " %",
         "font-size='10' fill='#27ae60'");
  }
  for (const Mark& m : run.inputs) {
    Tick(out, p.X(m.at), lane_top[4] + 3, kLaneHeight - 10, "#e67e22", Fmt("%.3f s: ", m.at) + m.label);
  }
  // Neighbouring messages take turns above and below, and labels near the
  // right edge end at their mark, so they stay readable.
  int row = 0;
  for (const Mark& m : run.control) {
    const double x = p.X(m.at);
    Tick(out, x, lane_top[5] + 3, kControlLaneHeight - 10, "#2980b9", Fmt("%.3f s: ", m.at) + m.label);
    const bool near_end = x > kWidth - kRight - 160;
    Text(out, near_end ? x - 3 : x + 3, lane_top[5] + 14 + 13 * (row++ % 2), m.label,
         near_end ? "font-size='9' fill='#2980b9' text-anchor='end'" : "font-size='9' fill='#2980b9'");
  }
  return DrawAxis(out, p, y) + 20;
}

}  // namespace

std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are not allowed in XML and other bytes need not
        // be UTF-8; kernel files can hold either.
        if ((u < 0x20 && c != '\t') || u >= 0x80) {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string RenderSvg(const std::vector<Timeline>& runs) {
  std::string body;
  double y = 10;
  for (const Timeline& run : runs) y = DrawPanel(&body, run, y);
  return "<?xml version='1.0' encoding='UTF-8'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='" +
         Fmt("%.0f", kWidth) + "' height='" + Fmt("%.0f", y) +
         "' font-family='sans-serif'>\n<rect width='100%' height='100%' fill='white'/>\n" + body + "</svg>\n";
}

}  // namespace wakescope_plot
