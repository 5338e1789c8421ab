#ifndef WAKESCOPE_TEST_PHONE_H
#define WAKESCOPE_TEST_PHONE_H

// Phone set-up and record helpers shared by the wakescope tests.

#include <string>
#include <vector>

#include "log_capture.h"

namespace wakescope_test {

// What the shell's `date` prints now, in this process's environment.
std::string ShellDate();

// Writes /proc/uptime with an exact text (the kernel's own has 2 decimals).
void SetUptimeText(const std::string& uptime);

// The records the writer reported in the log: "c log " (buffered, debug
// mode) and "wr log " (flushed) lines, without that prefix.
std::vector<std::string> LoggedRecords(const std::vector<std::string>& texts);
std::vector<std::string> LoggedRecords(const vtx_test::LogCapture& capture);

// The current log file after its date line.
std::string LogFileRecords();

}  // namespace wakescope_test

#endif
