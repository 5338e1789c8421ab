/*
 * Replaces the process-wide Android logger with a function that appends each line to one
 * mutex-guarded list, which the readers copy out. The list belongs to the process, not to a
 * LogCapture, so constructing another capture empties what an earlier one collected.
 */
#include "log_capture.h"

#include <android/log.h>

#include <mutex>
#include <ostream>

namespace vtx_test {
namespace {

std::mutex g_mutex;
std::vector<LogLine> g_lines;

void Collect(const struct __android_logger_data* data, const char* message) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.push_back(LogLine{data->priority, data->tag ? data->tag : "", message ? message : ""});
}

}  // namespace

LogCapture::LogCapture() {
  Clear();
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger(Collect);
}

// Goes back to the stderr logger, whatever was set before; the collected lines and the lowered
// minimum priority stay.
LogCapture::~LogCapture() { __android_log_set_logger(__android_log_stderr_logger); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

std::vector<std::string> LogCapture::Texts(const std::string& tag) const {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> texts;
  for (const LogLine& l : g_lines) {
    if (l.tag == tag) texts.push_back(l.text);
  }
  return texts;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.clear();
}

void PrintTo(const LogLine& line, std::ostream* os) {
  *os << "{" << line.priority << ", \"" << line.tag << "\", \"" << line.text << "\"}";
}

}  // namespace vtx_test
