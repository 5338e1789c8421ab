#include "daemon_harness.h"

#include <cutils/sockets.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "control_client.h"
#include "sandbox.h"
#include "test_phone.h"

namespace wakescope_test {
namespace {

const char kHeaderTag[] = "Wakescope I ";

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// "Wakescope I MM-DD hh:mm:ss  pid  tid text": the text's offset, or npos.
size_t TextOffset(const std::string& line) {
  if (line.compare(0, sizeof(kHeaderTag) - 1, kHeaderTag) != 0) return std::string::npos;
  size_t pos = sizeof(kHeaderTag) - 1 + 14;  // the date and time
  for (int field = 0; field < 2; ++field) {  // pid, tid
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || !isdigit(static_cast<unsigned char>(line[pos]))) return std::string::npos;
    while (pos < line.size() && isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
  }
  return pos < line.size() && line[pos] == ' ' ? pos + 1 : std::string::npos;
}

bool IsForeignLine(const std::string& line) {
  for (const char* prefix : {"chown:", "chmod:", "rm:", "sh:", "/bin/sh:", "date:", "=="}) {
    if (line.compare(0, strlen(prefix), prefix) == 0) return true;
  }
  return line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos;
}

}  // namespace

void PreparePhone(const PhoneSetup& setup) {
  using vtx_test::WriteFile;
  InstallFakeDate(kNow);
  vtx_test::MakeDirs("/data/log");
  if (setup.marker) WriteFile("/sdcard/wakescope", "");
  std::string props = "ro.build.date.utc=" + std::to_string(kNow - setup.build_age) + "\n";
  if (setup.ship != nullptr) props += std::string("ro.product_ship=") + setup.ship + "\n";
  WriteFile("/system/build.prop", props);
  if (setup.enable_file != nullptr) WriteFile("/data/log/wakescopeEnable", setup.enable_file);
  SetUptimeText("1000.00");
}

std::vector<std::string> ParseLogTexts(const std::string& output) {
  std::vector<std::string> texts;
  bool open = false;
  size_t start = 0;
  while (start < output.size()) {
    const size_t eol = output.find('\n', start);
    if (eol == std::string::npos) break;  // an unfinished line is taken next time
    const std::string line = output.substr(start, eol - start);
    start = eol + 1;
    const size_t offset = TextOffset(line);
    if (offset != std::string::npos) {
      texts.push_back(line.substr(offset));
      open = true;
    } else if (IsForeignLine(line)) {
      open = false;
    } else if (open) {
      texts.back() += "\n" + line;  // a text with line breaks of its own
    }
  }
  return texts;
}

Daemon::~Daemon() {
  if (pid_ > 0) {
    vtx_test::KillProgram(pid_, SIGKILL);
    int status;
    vtx_test::WaitProgram(pid_, 10000, &status);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

bool Daemon::Start() {
  pid_ = vtx_test::SpawnProgram(WAKESCOPE_BIN, {}, &out_fd_);
  return pid_ > 0;
}

void Daemon::Drain(int timeout_ms) {
  if (out_fd_ < 0) return;
  struct pollfd p = {out_fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[65536];
  ssize_t n = read(out_fd_, buf, sizeof(buf));
  if (n > 0) output_.append(buf, static_cast<size_t>(n));
  if (n == 0) {
    close(out_fd_);
    out_fd_ = -1;
  }
}

std::vector<std::string> Daemon::Texts() {
  Drain(0);
  return ParseLogTexts(output_);
}

bool Daemon::WaitFor(const std::function<bool(const std::string&)>& wanted, int timeout_ms) {
  const long end = NowMs() + timeout_ms;
  for (;;) {
    for (const std::string& t : ParseLogTexts(output_)) {
      if (wanted(t)) return true;
    }
    if (NowMs() >= end || out_fd_ < 0) return false;
    Drain(50);
  }
}

bool Daemon::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&](const std::string& t) { return t == text; }, timeout_ms);
}

bool Daemon::WaitForPrefix(const std::string& prefix, int timeout_ms) {
  return WaitFor([&](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; }, timeout_ms);
}

int Daemon::WaitExit(int timeout_ms) {
  int status = 0;
  if (vtx_test::WaitProgram(pid_, timeout_ms, &status) != 0) return -1;
  pid_ = -1;
  while (out_fd_ >= 0) Drain(1000);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Daemon::Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

bool Daemon::SanitizerReported() const {
  return output_.find("Sanitizer") != std::string::npos || output_.find("runtime error") != std::string::npos;
}

int SendRaw(const std::string& bytes) { return sendControlBytes(bytes.data(), bytes.size()); }

std::string MessageBytes(int action, const std::string& text) {
  const ControlMessage m = makeControlMessage(action, text.c_str());
  return std::string(reinterpret_cast<const char*>(&m), sizeof(m));
}

}  // namespace wakescope_test
