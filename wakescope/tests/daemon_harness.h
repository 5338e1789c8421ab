#ifndef WAKESCOPE_DAEMON_HARNESS_H
#define WAKESCOPE_DAEMON_HARNESS_H

// The real wakescope program in the test's phone root, with its Android log
// (the host liblog writes it to stderr) taken apart into message texts.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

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
  Daemon() = default;
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  bool Start();
  // Messages so far (reads what the program wrote since the last call).
  std::vector<std::string> Texts();
  // Waits (with a safety limit, not a timing check) for a message.
  bool WaitForText(const std::string& text, int timeout_ms = 30000);
  bool WaitForPrefix(const std::string& prefix, int timeout_ms = 30000);
  // Exit status once the program ended, -1 if it did not within the limit.
  int WaitExit(int timeout_ms = 30000);
  bool Running();
  // Whether the output holds a sanitizer report.
  bool SanitizerReported() const;
  const std::string& Output() const { return output_; }

 private:
  bool WaitFor(const std::function<bool(const std::string&)>& wanted, int timeout_ms);
  void Drain(int timeout_ms);
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string output_;
};

// The message texts in the program's stderr (shell tools' complaints left out).
std::vector<std::string> ParseLogTexts(const std::string& output);

// A client connection that writes raw bytes and closes; 0 when connected.
int SendRaw(const std::string& bytes);
std::string MessageBytes(int action, const std::string& text);

}  // namespace wakescope_test

#endif
