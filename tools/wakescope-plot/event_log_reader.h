#ifndef TOOLS_WAKESCOPE_PLOT_EVENT_LOG_READER_H
#define TOOLS_WAKESCOPE_PLOT_EVENT_LOG_READER_H

// Reads the wake monitor's event log files back into records, skipping and
// counting what is malformed or cut.

#include <stddef.h>

#include <string>
#include <vector>

namespace wakescope_plot {

struct LogRecord {
  double stamp = 0;  // uptime in seconds
  int code = 0;
  std::string text;  // as written, including its own line breaks
};

// One generation of the log: one run of the daemon.
struct LogGeneration {
  std::string path;
  std::string date_line;  // the first line, output of `date` at start-up
  std::vector<LogRecord> records;
  size_t skipped_lines = 0;  // malformed lines, records of no known code
};

// A record can hold no more than this many characters; longer ones were cut
// by the writer and lack their newline, so the next record follows on the
// same line.
constexpr size_t kMaxRecordChars = 255;

// Parses the contents of one log file.
LogGeneration ParseEventLog(const std::string& path, const std::string& contents);

// Whether the writer ever makes a record with this code.
bool IsKnownRecordCode(int code);

}  // namespace wakescope_plot

#endif
