// Reading a played device's script (device_script.h).

#include "device_script.h"

#include <stdlib.h>

#include <sstream>

namespace visorlab_cli {
namespace {

constexpr size_t kMaxReport = 64;

// Splits a line into words up to a comment; a quoted text is one word,
// quotes kept, and may hold '#'.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < line.size() && line[i] != '#') {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      words->push_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else {
      const size_t end = line.find_first_of(" \t#", i);
      words->push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

bool ParseByte(const std::string& word, uint8_t* out) {
  if (word.empty() || word.size() > 2) return false;
  char* end = nullptr;
  const unsigned long v = strtoul(word.c_str(), &end, 16);
  if (*end != '\0') return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

bool ParseBytes(const std::vector<std::string>& words, size_t from, Bytes* out) {
  for (size_t i = from; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "pad") {
      out->resize(kMaxReport, 0);
    } else if (w.front() == '"') {
      out->insert(out->end(), w.begin() + 1, w.end() - 1);
    } else {
      uint8_t b = 0;
      if (!ParseByte(w, &b)) return false;
      out->push_back(b);
    }
  }
  return !out->empty() && out->size() <= kMaxReport;
}

bool ParseNumber(const std::string& word, long long min, long long* out) {
  char* end = nullptr;
  *out = strtoll(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0' && *out >= min;
}

bool ParseStream(const std::vector<std::string>& words, TimelineStep* stream) {
  long long period = 0;
  long long count = 0;
  if (words.size() < 4 || !ParseNumber(words[1], 1, &period) || period > 1000000 ||
      !ParseNumber(words[2], 1, &count)) {
    return false;
  }
  stream->kind = StepKind::kStream;
  stream->period_us = static_cast<int>(period);
  stream->count = static_cast<uint64_t>(count);
  return ParseBytes(words, 3, &stream->report);
}

bool ParseLine(const std::vector<std::string>& words, DeviceScript* script) {
  const std::string& verb = words[0];
  Bytes bytes;
  if (verb == "reply" || verb == "report" || verb == "mouse") {
    if (!ParseBytes(words, 1, &bytes)) return false;
    std::vector<Bytes>& list = verb == "reply"    ? script->replies
                               : verb == "report" ? script->reports
                                                  : script->mouse_reports;
    list.push_back(bytes);
    return true;
  }
  TimelineStep step;
  long long ms = 0;
  if (verb == "stream") {
    if (!ParseStream(words, &step)) return false;
  } else if (verb == "delay" && words.size() == 2 && ParseNumber(words[1], 0, &ms) && ms <= 600000) {
    step.kind = StepKind::kDelay;
    step.delay_ms = static_cast<int>(ms);
  } else if (verb == "unplug" && words.size() == 1) {
    step.kind = StepKind::kUnplug;
  } else {
    return false;
  }
  script->timeline.push_back(step);
  return true;
  return false;
}

}  // namespace

bool ParseDeviceScript(const std::string& text, DeviceScript* script, std::string* why) {
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::vector<std::string> words;
    if (!SplitWords(line, &words)) {
      *why = "line " + std::to_string(number) + ": unterminated text";
      return false;
    }
    if (words.empty()) continue;
    if (!ParseLine(words, script)) {
      *why = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace visorlab_cli
