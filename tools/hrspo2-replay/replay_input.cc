/*
 * Turns two kinds of CSV into the samples that hrspo2_alg is fed. A library log already holds raw
 * counts and is read straight into samples. A wrist recording takes a longer path: its rows are
 * read, resampled to 100 Hz, then scaled and inverted into counts. The CSV readers share the same
 * cell splitting, column lookup by name and strict number parsing, and report failures with the
 * path and, for a bad value, the line.
 */
#include "replay_input.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// A '#' is stripped at the front but not at the end, so a header cell "# ppg1" still matches ppg1.
// A line of nothing but '#' and blanks comes back empty and is skipped as a blank row.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n#");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// An empty cell between commas is kept, so later columns stay in place. A comma at the end adds no
// cell: "1,2," gives two, and the callers check the count before they index.
std::vector<std::string> split_commas(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, ',')) cells.push_back(trim(cell));
  return cells;
}

// The whole cell must be one finite number: "12x", "nan", "inf" and "1e999" are all refused. On
// failure *out is left alone.
bool parse_double(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !isfinite(v)) return false;
  *out = v;
  return true;
}

// With duplicate names the first column wins.
int column_of(const std::vector<std::string>& header, const char* name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

// Reads a header line and the numeric rows below it; `wanted` names the
// columns to keep, in the order they are returned.
bool read_numeric_csv(const std::string& path, const std::vector<const char*>& wanted,
                      std::vector<std::vector<double>>* rows, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot open " + path;
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    *why = path + ": empty";
    return false;
  }
  std::vector<std::string> header = split_commas(line);
  std::vector<int> cols;
  for (const char* name : wanted) {
    int c = column_of(header, name);
    if (c < 0) {
      *why = path + ": no column " + name;
      return false;
    }
    cols.push_back(c);
  }
  size_t line_no = 1;
  while (std::getline(in, line)) {
    ++line_no;
    if (trim(line).empty()) continue;
    std::vector<std::string> cells = split_commas(line);
    std::vector<double> row;
    for (int c : cols) {
      double v = 0;
      // The length test comes first, so a short row is reported as a bad value instead of being
      // read past its end.
      if (c >= static_cast<int>(cells.size()) || !parse_double(cells[c], &v)) {
        *why = path + ":" + std::to_string(line_no) + ": bad value in column " +
               header[c];
        return false;
      }
      row.push_back(v);
    }
    rows->push_back(row);
  }
  return true;
}

}  // namespace

bool read_recording_csv(const std::string& path, std::vector<recording_row>* rows,
                        std::string* why) {
  std::vector<std::vector<double>> raw;
  if (!read_numeric_csv(path, {"ppg1", "ppg2", "acc_x_g", "acc_y_g", "acc_z_g"}, &raw, why))
    return false;
  // Reached when the whole file has parsed, so a bad file leaves the caller's rows untouched. The
  // indices follow the order of the names asked for above.
  rows->clear();
  for (const auto& r : raw) rows->push_back({r[0], r[1], r[2], r[3], r[4]});
  return true;
}

bool read_reference_csv(const std::string& path, std::vector<reference_window>* windows,
                        std::string* why) {
  std::vector<std::vector<double>> raw;
  if (!read_numeric_csv(path, {"window_start_s", "window_end_s", "bpm"}, &raw, why))
    return false;
  windows->clear();
  for (const auto& r : raw) windows->push_back({r[0], r[1], r[2]});
  return true;
}

// Samples are cleared once the header is accepted and then filled row by row, so after a bad value
// they hold the rows before it.
bool read_hrm_log_csv(const std::string& path, std::vector<replay_sample>* samples,
                      std::string* why) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) {
    *why = "cannot read " + path;
    return false;
  }
  // The header carries the library version between '#' and the first
  // column name "No"; the columns are found by name.
  size_t no = line.find("No,");
  if (line.empty() || line[0] != '#' || no == std::string::npos) {
    *why = path + ": not a heart-rate log (header must start with '#<version>No,')";
    return false;
  }
  // The version and "No" share the first cell, so cutting the version off moves no column: "#7No,
  // IR, RED" becomes "No, IR, RED", with IR still at index 1.
  std::vector<std::string> header = split_commas(line.substr(no));
  const char* wanted[] = {"IR", "RED", "ACCEL_X", "ACCEL_Y", "ACCEL_Z", "BLE_HR"};
  int cols[6];
  for (int i = 0; i < 6; ++i) {
    cols[i] = column_of(header, wanted[i]);
    if (cols[i] < 0) {
      *why = path + std::string(": no column ") + wanted[i];
      return false;
    }
  }
  // Clamped before the cast, because converting a double outside the int range is undefined. 3e9
  // becomes 2147483647, and a fraction is cut off.
  auto to_int = [](double d) {
    return static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, d)));
  };
  samples->clear();
  size_t line_no = 1;
  while (std::getline(in, line)) {
    ++line_no;
    if (trim(line).empty()) continue;
    std::vector<std::string> cells = split_commas(line);
    double v[6];
    for (int i = 0; i < 6; ++i) {
      if (cols[i] >= static_cast<int>(cells.size()) || !parse_double(cells[cols[i]], &v[i])) {
        *why = path + ":" + std::to_string(line_no) + ": bad value in column " + wanted[i];
        return false;
      }
    }
    // BLE_HR is the last name wanted but the third field of a sample, hence v[5] before the
    // acceleration.
    samples->push_back({to_int(v[0]), to_int(v[1]), to_int(v[5]), static_cast<float>(v[2]),
                        static_cast<float>(v[3]), static_cast<float>(v[4])});
  }
  return true;
}

std::vector<recording_row> resample_125_to_100(const std::vector<recording_row>& in) {
  std::vector<recording_row> out;
  if (in.empty()) return out;
  // Output sample k sits at input position 1.25 k; the last one still needs
  // its right neighbour.
  for (size_t k = 0;; ++k) {
    // Whole-number quarters keep the position exact however long the recording is. Six input rows
    // give five outputs, at positions 0, 1.25, 2.5, 3.75 and 5; the last falls exactly on a row
    // and is copied, as it has no right neighbour.
    size_t num = k * 5;  // position in quarters of an input sample
    size_t i = num / 4;
    if (i + 1 >= in.size()) {
      if (i < in.size() && num % 4 == 0) out.push_back(in[i]);
      break;
    }
    double f = static_cast<double>(num % 4) / 4.0;
    const recording_row& a = in[i];
    const recording_row& b = in[i + 1];
    auto lerp = [f](double x, double y) { return x + (y - x) * f; };
    out.push_back({lerp(a.ppg1, b.ppg1), lerp(a.ppg2, b.ppg2), lerp(a.acc_x_g, b.acc_x_g),
                   lerp(a.acc_y_g, b.acc_y_g), lerp(a.acc_z_g, b.acc_z_g)});
  }
  return out;
}

namespace {

// The pulse amplitude of the first 30 s (the subjects rest there), as the
// library measures it: standard deviation times sqrt 2.
double rest_amplitude(const std::vector<recording_row>& rows, int channel) {
  // 3000 rows are 30 s at 100 Hz, so the rows must already be resampled.
  size_t n = std::min<size_t>(rows.size(), 3000);
  if (n < 2) return 0;
  double sum = 0, sq = 0;
  for (size_t i = 0; i < n; ++i) {
    double v = channel == 2 ? rows[i].ppg2 : rows[i].ppg1;
    sum += v;
    sq += v * v;
  }
  double mean = sum / n;
  // For a flat signal rounding can push the difference just below zero, and the square root would
  // then be NaN.
  double var = std::max(0.0, sq / n - mean * mean);
  // For a sine this gives back its peak: an amplitude of 10 has a standard deviation of 7.07, and
  // 7.07 times 1.414 is 10.
  return sqrt(var) * sqrt(2.0);
}

int to_count(double v, int maxcount) {
  // The negated test sends NaN to 0 along with zero and negative values.
  if (!(v > 0)) return 0;
  if (v > maxcount) return maxcount;
  return static_cast<int>(lround(v));
}

}  // namespace

std::vector<replay_sample> recording_to_samples(const std::vector<recording_row>& rows,
                                                const count_mapping& m) {
  std::vector<replay_sample> out;
  out.reserve(rows.size());
  // With maxcount 65535, a DC fraction of 0.70 and an AC fraction of 0.01, dc is 45874.5 and the
  // wanted pulse is 458.7 counts. A rest amplitude of 20 gives a gain of 22.9, so a PPG value of
  // +20 becomes 45416.
  double dc = m.dc_fraction * m.maxcount;
  double amp_ir = rest_amplitude(rows, 1);
  double amp_red = rest_amplitude(rows, m.red_channel);
  // A channel with no variation gets gain 0 and stays at the DC level, which avoids a division by
  // zero.
  double gain_ir = amp_ir > 0 ? dc * m.ac_fraction / amp_ir : 0;
  double gain_red = amp_red > 0 ? dc * m.ac_fraction * m.red_ac_scale / amp_red : 0;
  // The recordings' PPG rises with blood volume; the counts measure received
  // light, which more blood absorbs, so a rising pulse lowers them.
  for (const recording_row& r : rows) {
    double red_ac = m.red_channel == 2 ? r.ppg2 : r.ppg1;
    out.push_back({to_count(dc - gain_ir * r.ppg1, m.maxcount),
                   to_count(dc - gain_red * red_ac, m.maxcount), 0,
                   static_cast<float>(r.acc_x_g * kStandardGravity),
                   static_cast<float>(r.acc_y_g * kStandardGravity),
                   static_cast<float>(r.acc_z_g * kStandardGravity)});
  }
  return out;
}
