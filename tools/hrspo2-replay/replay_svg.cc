/*
 * Draws one replay as an SVG chart of heart rate over time, written straight to a file. A single
 * plot_area turns seconds and BPM into page coordinates, and the drawing helpers share it so that
 * axes, reference and reports line up. SVG paints in file order, so the axes with their white
 * background come first and the curves follow on top.
 */
#include "replay_svg.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

namespace {

constexpr double kWidth = 1000, kHeight = 420;
constexpr double kLeft = 60, kRight = 20, kTop = 40, kBottom = 60;

// Maps data to the page. SVG's y grows downwards, hence bpm_hi - bpm: with the range 40 to 200,
// 200 BPM lies at y 40, 120 at 200 and 40 at 360. Both t_max and the BPM range must be above zero,
// as they are divisors.
struct plot_area {
  double t_max, bpm_lo, bpm_hi;
  double x(double t) const { return kLeft + (kWidth - kLeft - kRight) * t / t_max; }
  double y(double bpm) const {
    return kTop + (kHeight - kTop - kBottom) * (bpm_hi - bpm) / (bpm_hi - bpm_lo);
  }
};

// Covers the characters that would break element text, which is where the title goes. Quotes pass
// through, so the result does not suit an attribute value.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

void draw_axes(FILE* f, const plot_area& a) {
  double y0 = kHeight - kBottom;
  fprintf(f, "<rect x='%g' y='%g' width='%g' height='%g' fill='white' stroke='#888'/>\n", kLeft,
          kTop, kWidth - kLeft - kRight, y0 - kTop);
  // Starts at the first multiple of 20 inside the range: a lower bound of 50 would start at 60,
  // the present 40 starts at 40.
  for (double b = ceil(a.bpm_lo / 20) * 20; b <= a.bpm_hi; b += 20) {
    fprintf(f, "<line x1='%g' y1='%.1f' x2='%g' y2='%.1f' stroke='#eee'/>\n", kLeft, a.y(b),
            kWidth - kRight, a.y(b));
    fprintf(f, "<text x='%g' y='%.1f' font-size='11' text-anchor='end'>%.0f</text>\n",
            kLeft - 5, a.y(b) + 4, b);
  }
  // The label spacing grows with the length to keep the numbers apart: 100 s is labelled every 10
  // s, 300 s every 30 s and an hour every 120 s.
  double step = a.t_max > 600 ? 120 : a.t_max > 120 ? 30 : 10;
  for (double t = 0; t <= a.t_max; t += step) {
    fprintf(f, "<text x='%.1f' y='%g' font-size='11' text-anchor='middle'>%.0f</text>\n", a.x(t),
            y0 + 15, t);
  }
  fprintf(f, "<text x='%g' y='%g' font-size='12' text-anchor='middle'>time (s)</text>\n",
          kWidth / 2, y0 + 32);
  fprintf(f,
          "<text x='15' y='%g' font-size='12' transform='rotate(-90 15 %g)' "
          "text-anchor='middle'>heart rate (BPM)</text>\n",
          kHeight / 2, kHeight / 2);
}

void draw_reference(FILE* f, const plot_area& a, const std::vector<reference_window>& ref) {
  if (ref.empty()) return;
  // Each window becomes a point at its centre, so one from 0 to 8 s is drawn at 4 s.
  fprintf(f, "<polyline fill='none' stroke='#2a7' stroke-width='2' points='");
  for (const reference_window& w : ref)
    fprintf(f, "%.1f,%.1f ", a.x((w.start_s + w.end_s) / 2), a.y(w.bpm));
  fprintf(f, "'/>\n");
}

void draw_reports(FILE* f, const plot_area& a, const std::vector<replay_report>& reports) {
  fprintf(f, "<polyline fill='none' stroke='#c33' stroke-width='1.2' points='");
  // Reports without a positive rate are left out, so the line joins the rates on either side of
  // them. Rates above the range are drawn on the top edge.
  for (const replay_report& r : reports)
    if (r.hr > 0) fprintf(f, "%.1f,%.1f ", a.x(r.time_s), a.y(std::min<double>(r.hr, a.bpm_hi)));
  fprintf(f, "'/>\n");
  for (const replay_report& r : reports) {
    // Negative rates are status codes. They are written as small numbers just above the time axis,
    // at the moment they were reported.
    if (r.hr >= 0) continue;
    fprintf(f, "<text x='%.1f' y='%g' font-size='9' fill='#36c' text-anchor='middle'>%d</text>\n",
            a.x(r.time_s), kHeight - kBottom - 4, static_cast<int>(r.hr));
  }
}

// Placed at the bottom of the page, 18 units below the time caption, so it needs no plot_area.
void draw_legend(FILE* f) {
  double y = kHeight - 10;
  fprintf(f, "<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='#2a7' stroke-width='2'/>", kLeft, y - 4,
          kLeft + 30, y - 4);
  fprintf(f, "<text x='%g' y='%g' font-size='11'>ECG reference (window centre)</text>\n",
          kLeft + 35, y);
  fprintf(f, "<line x1='%g' y1='%g' x2='%g' y2='%g' stroke='#c33' stroke-width='2'/>", kLeft + 250,
          y - 4, kLeft + 280, y - 4);
  fprintf(f, "<text x='%g' y='%g' font-size='11'>reported heart rate</text>\n", kLeft + 285, y);
  fprintf(f, "<text x='%g' y='%g' font-size='11' fill='#36c'>-n: status codes</text>\n",
          kLeft + 450, y);
}

}  // namespace

bool write_replay_svg(const std::string& path, const std::string& title,
                      const std::vector<replay_report>& reports,
                      const std::vector<reference_window>& reference, double duration_s,
                      std::string* why) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) {
    *why = "cannot write " + path;
    return false;
  }
  // At least one second, so that an empty replay does not divide by zero in x(). The fixed BPM
  // range gives all drawings the same vertical scale.
  plot_area a{std::max(duration_s, 1.0), 40, 200};
  fprintf(f,
          "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' "
          "font-family='sans-serif'>\n",
          kWidth, kHeight);
  fprintf(f, "<text x='%g' y='22' font-size='14' text-anchor='middle'>%s</text>\n", kWidth / 2,
          escape(title).c_str());
  draw_axes(f, a);
  draw_reference(f, a, reference);
  draw_reports(f, a, reports);
  draw_legend(f);
  fprintf(f, "</svg>\n");
  // Read before fclose, after which the stream can no longer be used.
  bool ok = ferror(f) == 0;
  // fclose stands first so that it runs even after a write error. It also flushes buffered text,
  // so a full disk may show up here for the first time.
  ok = fclose(f) == 0 && ok;
  if (!ok) *why = "error writing " + path;
  return ok;
}
