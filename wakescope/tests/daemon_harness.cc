#include "daemon_harness.h"

#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "control_client.h"
#include "files.h"
#include "stderr_log.h"
#include "test_phone.h"

namespace wakescope_test {

long PreparePhone(const PhoneSetup& setup) {
  using vtx_test::WriteFile;
  vtx_test::MakeDirs("/data/log", 0775);
  if (chown("/data/log", kLogDirOwner, kLogDirGroup) != 0 || chmod("/data/log", 0775) != 0) return -1;
  if (setup.marker) WriteFile("/sdcard/wakescope", "");
  // The daemon reads the clock after its first one-second wait for the marker.
  const long build = static_cast<long>(time(nullptr)) + 1 - setup.build_age;
  std::string props = "ro.build.date.utc=" + std::to_string(build) + "\n";
  if (setup.ship != nullptr) props += std::string("ro.product_ship=") + setup.ship + "\n";
  WriteFile("/system/build.prop", props);
  if (setup.enable_file != nullptr) WriteFile("/data/log/wakescopeEnable", setup.enable_file);
  SetUptimeText("1000.00");
  return build;
}

const char kEnableFile[] = "/data/log/wakescopeEnable";
const std::string kLog = "/data/log/wakescope.log";

std::vector<std::string> ControlTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    for (const char* p : {"recevd ", "WAKESCOPE_EVENT", "c log ", "wr log "}) {
      if (t.compare(0, strlen(p), p) == 0) out.push_back(t);
    }
  }
  return out;
}

void DaemonTest::StartServing(PhoneSetup setup) {
  PreparePhone(setup);
  StartPrepared();
}

void DaemonTest::StartPrepared(bool as_service) {
  ASSERT_TRUE(as_service ? daemon_.StartAsService() : daemon_.Start());
  ASSERT_TRUE(daemon_.WaitForPrefix("rename log " + kLog + "0")) << daemon_.Output();
  for (int i = 0; i < 3000 && SendRaw("") != 0; ++i) usleep(10000);
}

std::vector<std::string> ParseLogTexts(const std::string& output) {
  return vtx_test::StderrLogTexts(output, "Wakescope", 'I');
}

const vtx_test::Identity kServiceIdentity = {1000, 1000, {1000, 2000, 1004, 1015}};

bool Daemon::Start() { return process_.Start(WAKESCOPE_BIN); }

bool Daemon::StartAsService() { return process_.StartAs(kServiceIdentity, WAKESCOPE_BIN); }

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

bool Daemon::WaitForRecord(const std::string& record, int timeout_ms) {
  return WaitFor([&](const std::string& t) { return t == "c log " + record || t == "wr log " + record; }, timeout_ms);
}

bool WaitForFileEnding(const std::string& path, const std::string& tail) {
  for (int i = 0; i < 3000; ++i) {
    const std::string data = vtx_test::ReadFileOr(path);
    if (data.size() >= tail.size() && data.compare(data.size() - tail.size(), tail.size(), tail) == 0) return true;
    usleep(10000);
  }
  return false;
}

int SendRaw(const std::string& bytes) { return sendControlBytes(bytes.data(), bytes.size()); }

std::string MessageBytes(int action, const std::string& text) {
  const ControlMessage m = makeControlMessage(action, text.c_str());
  return std::string(reinterpret_cast<const char*>(&m), sizeof(m));
}

}  // namespace wakescope_test
