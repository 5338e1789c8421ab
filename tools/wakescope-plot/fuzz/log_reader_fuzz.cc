// libFuzzer target for wakescope-plot's log reader: any bytes as the contents
// of one event log file, read into records, turned into a timeline and drawn,
// as the tool does with each file it is handed.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "event_log_reader.h"
#include "svg_timeline.h"
#include "timeline.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The picture is text an SVG viewer accepts: no control characters but
// line breaks and tabs, no bytes beyond ASCII.
bool PlainText(const std::string& svg) {
  for (char c : svg) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\t') || u >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wakescope_plot;
  const std::string contents(reinterpret_cast<const char*>(data), size);
  const LogGeneration generation = ParseEventLog("/data/log/wakescope.log0", contents);
  for (const LogRecord& r : generation.records) {
    Check(IsKnownRecordCode(r.code));
    Check(r.text.size() < kMaxRecordChars);
  }
  const Timeline timeline = BuildTimeline(generation);
  Check(timeline.first <= timeline.last || generation.records.empty());
  Check(PlainText(RenderSvg({timeline})));
  return 0;
}
