#include "event_log_reader.h"

#include <ctype.h>
#include <stdlib.h>

#include <cmath>

namespace wakescope_plot {
namespace {

// Matches the head of a record, "%10.3f, %d, ", at the start of text; on a
// match stores the stamp, the code and where the record's text begins.
bool ParseRecordHead(const std::string& line, size_t from, double* stamp, int* code,
                     size_t* text_start) {
  size_t i = from;
  while (i < line.size() && line[i] == ' ') ++i;
  const size_t digits = i;
  while (i < line.size() && isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == digits || i + 4 > line.size() || line[i] != '.') return false;
  for (size_t k = 1; k <= 3; ++k) {
    if (!isdigit(static_cast<unsigned char>(line[i + k]))) return false;
  }
  const size_t stamp_end = i + 4;
  if (stamp_end - from < 10) return false;  // the writer pads the stamp to 10
  if (line.compare(stamp_end, 2, ", ") != 0) return false;
  size_t j = stamp_end + 2;
  const size_t code_start = j;
  if (j < line.size() && line[j] == '-') ++j;
  const size_t code_digits = j;
  while (j < line.size() && isdigit(static_cast<unsigned char>(line[j])) && j - code_digits < 9) ++j;
  if (j == code_digits || line.compare(j, 2, ", ") != 0) return false;
  // More digits than a double holds are no stamp the writer made.
  const double value = strtod(line.substr(digits, stamp_end - digits).c_str(), nullptr);
  if (!std::isfinite(value)) return false;
  *stamp = value;
  *code = atoi(line.substr(code_start, j - code_start).c_str());
  *text_start = j + 2;
  return true;
}

std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    lines.push_back(contents.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class Reader {
 public:
  explicit Reader(LogGeneration* out) : out_(out) {}

  void Line(const std::string& line) {
    size_t from = 0;
    while (true) {
      double stamp;
      int code;
      size_t text_start;
      if (ParseRecordHead(line, from, &stamp, &code, &text_start)) {
        Finish();
        open_ = true;
        current_ = LogRecord{stamp, code, ""};
        used_ = text_start - from;
        from = text_start;
      } else if (!open_) {
        if (line.find_first_not_of(" \t\r", from) != std::string::npos) ++out_->skipped_lines;
        return;
      }
      // The rest of the line belongs to the open record, up to its limit;
      // past it the writer cut the record and the next one begins.
      const size_t room = kMaxRecordChars > used_ ? kMaxRecordChars - used_ : 0;
      const size_t take = std::min(room, line.size() - from);
      current_.text.append(line, from, take);
      used_ += take;
      from += take;
      if (from < line.size()) {
        Finish();
        if (!ParseRecordHead(line, from, &stamp, &code, &text_start)) {
          ++out_->skipped_lines;  // text beyond a whole record that starts no record
          return;
        }
        continue;
      }
      // The line's own newline is part of the record while it has room.
      if (used_ < kMaxRecordChars) {
        current_.text.push_back('\n');
        ++used_;
      } else {
        Finish();
      }
      return;
    }
  }

  void Finish() {
    if (!open_) return;
    open_ = false;
    // The record's own final newline is not part of its text.
    if (!current_.text.empty() && current_.text.back() == '\n') current_.text.pop_back();
    if (IsKnownRecordCode(current_.code)) {
      out_->records.push_back(current_);
    } else {
      ++out_->skipped_lines;
    }
  }

 private:
  LogGeneration* out_;
  LogRecord current_;
  size_t used_ = 0;
  bool open_ = false;
};

}  // namespace

bool IsKnownRecordCode(int code) {
  switch (code) {
    case 1: case 2: case 3: case 6: case 7: case 8: case 9: case 10:
    case 101: case 102: case 103: case 104: case 106: case 107: case 108: case 109: case 110:
      return true;
    default:
      return false;
  }
}

LogGeneration ParseEventLog(const std::string& path, const std::string& contents) {
  LogGeneration generation;
  generation.path = path;
  std::vector<std::string> lines = SplitLines(contents);
  size_t first = 0;
  if (!lines.empty()) {
    double stamp;
    int code;
    size_t text_start;
    if (!ParseRecordHead(lines[0], 0, &stamp, &code, &text_start)) {
      generation.date_line = lines[0];
      first = 1;
    }
  }
  Reader reader(&generation);
  for (size_t i = first; i < lines.size(); ++i) reader.Line(lines[i]);
  reader.Finish();
  return generation;
}

}  // namespace wakescope_plot
