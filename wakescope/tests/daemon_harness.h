#ifndef WAKESCOPE_DAEMON_HARNESS_H
#define WAKESCOPE_DAEMON_HARNESS_H

// The real wakescope program in the test's phone root, with its Android log
// (the host liblog writes it to stderr) taken apart into message texts.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "daemon_process.h"

namespace wakescope_test {

// An enabled phone: marker, fresh build (age in seconds, at the daemon's
// reading of the clock about a second after its start), non-ship, the log
// directory as init makes it, and a fixed uptime.
struct PhoneSetup {
  long build_age = 3600;
  const char* ship = "false";  // nullptr: the property is absent
  const char* enable_file = nullptr;  // nullptr: absent
  bool marker = true;
};
// Returns the build date written.
long PreparePhone(const PhoneSetup& setup);
// /data/log: 0775 system:log.
constexpr uid_t kLogDirOwner = 1000;
constexpr gid_t kLogDirGroup = 1007;
// wakescope.rc: user system, groups system shell input sdcard_rw.
extern const vtx_test::Identity kServiceIdentity;

class Daemon {
 public:
  bool Start();
  // As init starts it: wakescope.rc's user and groups.
  bool StartAsService();
  // Messages so far.
  std::vector<std::string> Texts();
  // Waits (with a safety limit, not a timing check) for a message.
  bool WaitForText(const std::string& text, int timeout_ms = 30000);
  bool WaitForPrefix(const std::string& prefix, int timeout_ms = 30000);
  // A record the writer reported, buffered ("c log ") or flushed ("wr log ").
  bool WaitForRecord(const std::string& record, int timeout_ms = 30000);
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

extern const char kEnableFile[];
extern const std::string kLog;  // the generations' base name

// The texts about the control protocol and the records, in order.
std::vector<std::string> ControlTexts(const std::vector<std::string>& texts);

// The writer logs a flush before it writes: waits (with a safety limit) until
// the file ends with the text.
bool WaitForFileEnding(const std::string& path, const std::string& tail);

// A client connection that writes raw bytes and closes; 0 when connected.
int SendRaw(const std::string& bytes);
std::string MessageBytes(int action, const std::string& text);

// A test with one real daemon, checked for sanitizer reports at its end.
class DaemonTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_FALSE(daemon_.SanitizerReported()) << daemon_.Output(); }
  // Starts an enabled daemon and waits until its socket takes messages.
  void StartServing(PhoneSetup setup);
  // The same on a phone already prepared, as root or as init starts it.
  void StartPrepared(bool as_service = false);
  void Send(int action, const std::string& text) { ASSERT_EQ(SendRaw(MessageBytes(action, text)), 0); }
  Daemon daemon_;
};

}  // namespace wakescope_test

#endif
