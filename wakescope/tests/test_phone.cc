#include "test_phone.h"

#include <stdio.h>

#include "files.h"

namespace wakescope_test {

std::string ShellDate() {
  std::string out;
  FILE* date = popen("date", "r");
  if (date == nullptr) return out;
  char buf[256];
  while (fgets(buf, sizeof(buf), date) != nullptr) out += buf;
  pclose(date);
  return out;
}

void SetUptimeText(const std::string& uptime) { vtx_test::WriteFile("/proc/uptime", uptime + " 0.00\n"); }

std::vector<std::string> LoggedRecords(const std::vector<std::string>& texts) {
  std::vector<std::string> records;
  for (const std::string& t : texts) {
    for (const char* prefix : {"c log ", "wr log "}) {
      const std::string p(prefix);
      if (t.compare(0, p.size(), p) == 0) records.push_back(t.substr(p.size()));
    }
  }
  return records;
}

std::vector<std::string> LoggedRecords(const vtx_test::LogCapture& capture) {
  return LoggedRecords(capture.Texts("Wakescope"));
}

std::string LogFileRecords() {
  std::string data = vtx_test::ReadFileOr("/data/log/wakescope.log0");
  const size_t eol = data.find('\n');
  return eol == std::string::npos ? "" : data.substr(eol + 1);
}

}  // namespace wakescope_test
