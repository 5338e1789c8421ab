#ifndef WAKESCOPE_DAEMON_HARNESS_H
#define WAKESCOPE_DAEMON_HARNESS_H

// The real wakescope program in the test's phone root, with its Android log
// (the host liblog writes it to stderr) taken apart into message texts.

#include <functional>
#include <string>
#include <vector>

#include "daemon_process.h"

namespace wakescope_test {

// An enabled phone: marker, fresh build (age in seconds), non-ship, the log
// directory, a fixed uptime, and a fake date for both date commands.
struct PhoneSetup {
  long build_age = 3600;
  const char* ship = "false";  // nullptr: the property is absent
  const char* enable_file = nullptr;  // nullptr: absent
  bool marker = true;
};
void PreparePhone(const PhoneSetup& setup);
constexpr long kNow = 1800000000;

class Daemon {
 public:
  bool Start();
  // Messages so far.
  std::vector<std::string> Texts();
  // Waits (with a safety limit, not a timing check) for a message.
  bool WaitForText(const std::string& text, int timeout_ms = 30000);
  bool WaitForPrefix(const std::string& prefix, int timeout_ms = 30000);
  // Exit status once the program ended, -1 if it did not within the limit.
  int WaitExit(int timeout_ms = 30000) { return process_.WaitExit(timeout_ms); }
  bool Running() { return process_.Alive(); }
  // Whether the output holds a sanitizer report.
  bool SanitizerReported() const { return process_.SanitizerReported(); }
  std::string Output() const { return process_.Output(); }

 private:
  bool WaitFor(const std::function<bool(const std::string&)>& wanted, int timeout_ms);
  vtx_test::DaemonProcess process_;
};

// The message texts in the program's stderr (shell tools' complaints left out).
std::vector<std::string> ParseLogTexts(const std::string& output);

// A client connection that writes raw bytes and closes; 0 when connected.
int SendRaw(const std::string& bytes);
std::string MessageBytes(int action, const std::string& text);

}  // namespace wakescope_test

#endif
