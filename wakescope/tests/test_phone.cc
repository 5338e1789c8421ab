#include "test_phone.h"

#include <stdlib.h>

#include "files.h"

namespace wakescope_test {

const char kDateLine[] = "Fri Dec 18 09:30:00 UTC 2026\n";

void InstallFakeDate(long now) {
  vtx_test::WriteFile("/data/fakebin/date",
                      "#!/bin/sh\nif [ \"$1\" = \"+%s\" ]; then echo " + std::to_string(now) +
                          "; else printf '" + std::string(kDateLine, sizeof(kDateLine) - 2) +
                          "\\n'; fi\n",
                      0755);
  const char* path = getenv("PATH");
  const std::string new_path = std::string("/data/fakebin:") + (path ? path : "/usr/bin:/bin");
  setenv("PATH", new_path.c_str(), 1);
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
