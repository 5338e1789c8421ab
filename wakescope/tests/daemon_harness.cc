/*
 * Prepares the files, properties and clock that the daemon consults, starts its binary and reads
 * the log texts back from its output. PreparePhone belongs before Start, because the daemon judges
 * the marker and build date while starting up. The waiting calls share WaitFor, which tries a
 * condition on the parsed texts.
 */
#include "daemon_harness.h"

#include "control_client.h"
#include "files.h"
#include "stderr_log.h"
#include "test_phone.h"

namespace wakescope_test {

void PreparePhone(const PhoneSetup& setup) {
  using vtx_test::WriteFile;
  InstallFakeDate(kNow);
  vtx_test::MakeDirs("/data/log");
  if (setup.marker) WriteFile("/sdcard/wakescope", "");
  // Counting back from the same kNow given to the fake date makes build_age the age the daemon
  // should compute.
  std::string props = "ro.build.date.utc=" + std::to_string(kNow - setup.build_age) + "\n";
  // A null ship value leaves the property out, which the daemon reads as "true".
  if (setup.ship != nullptr) props += std::string("ro.product_ship=") + setup.ship + "\n";
  WriteFile("/system/build.prop", props);
  if (setup.enable_file != nullptr) WriteFile("/data/log/wakescopeEnable", setup.enable_file);
  SetUptimeText("1000.00");
}

std::vector<std::string> ParseLogTexts(const std::string& output) {
  return vtx_test::StderrLogTexts(output, "Wakescope", 'I');
}

bool Daemon::Start() { return process_.Start(WAKESCOPE_BIN); }

std::vector<std::string> Daemon::Texts() { return ParseLogTexts(process_.Output()); }

bool Daemon::WaitFor(const std::function<bool(const std::string&)>& wanted, int timeout_ms) {
  return process_.WaitForOutput(
      [&](const std::string& output) {
        for (const std::string& t : ParseLogTexts(output)) {
          if (wanted(t)) return true;
        }
        return false;
      },
      timeout_ms);
}

bool Daemon::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&](const std::string& t) { return t == text; }, timeout_ms);
}

bool Daemon::WaitForPrefix(const std::string& prefix, int timeout_ms) {
  // A text shorter than the prefix does not match, since compare also takes the lengths into
  // account.
  return WaitFor([&](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; }, timeout_ms);
}

int SendRaw(const std::string& bytes) { return sendControlBytes(bytes.data(), bytes.size()); }

std::string MessageBytes(int action, const std::string& text) {
  const ControlMessage m = makeControlMessage(action, text.c_str());
  return std::string(reinterpret_cast<const char*>(&m), sizeof(m));
}

}  // namespace wakescope_test
