#include "daemon_process.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "spawn_program.h"

namespace vtx_test {

DaemonProcess::~DaemonProcess() { Kill(); }

bool DaemonProcess::Start(const std::string& path, const std::vector<std::string>& args) {
  Kill();  // a restart: the output of both runs is kept, in order
  int fd = -1;
  const pid_t pid = SpawnProgram(path, args, &fd);
  return Started(pid, fd);
}

bool DaemonProcess::StartAs(const Identity& who, const std::string& path, const std::vector<std::string>& args) {
  Kill();
  int fd = -1;
  const pid_t pid = SpawnProgramAs(who, path, args, &fd);
  return Started(pid, fd);
}

bool DaemonProcess::Started(pid_t pid, int fd) {
  exited_ = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = false;
  }
  pid_ = pid;
  if (pid_ <= 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  collector_ = std::thread(&DaemonProcess::Collect, this, fd);
  return true;
}

bool DaemonProcess::Alive() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    status_ = status;
  }
  return r == 0;
}

void DaemonProcess::Kill() {
  if (pid_ > 0 && !exited_) {
    KillProgram(pid_, SIGKILL);
    if (WaitProgram(pid_, 10000, &status_) == 0) exited_ = true;
  }
  // The pipe ends with the daemon.
  if (collector_.joinable()) collector_.join();
}

int DaemonProcess::WaitExit(int timeout_ms) {
  if (pid_ <= 0) return -1;
  if (!exited_) {
    if (WaitProgram(pid_, timeout_ms, &status_) != 0) return -1;
    exited_ = true;
  }
  if (!WaitForEnd(timeout_ms)) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void DaemonProcess::Collect(int fd) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    std::lock_guard<std::mutex> hold(lock_);
    if (n <= 0) {
      ended_ = true;
      changed_.notify_all();
      break;
    }
    output_.append(buf, static_cast<size_t>(n));
    changed_.notify_all();
  }
  close(fd);
}

bool DaemonProcess::WaitForEnd(int timeout_ms) {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [this] { return ended_; });
}

std::string DaemonProcess::Output() const {
  std::lock_guard<std::mutex> hold(lock_);
  return output_;
}

bool DaemonProcess::WaitForOutput(const std::function<bool(const std::string&)>& wanted,
                                  int timeout_ms) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (wanted(output_)) return true;
    if (ended_ || pid_ <= 0) return false;
    if (changed_.wait_until(hold, limit) == std::cv_status::timeout) return wanted(output_);
  }
}

bool DaemonProcess::SanitizerReported() const {
  std::lock_guard<std::mutex> hold(lock_);
  return output_.find("Sanitizer") != std::string::npos ||
         output_.find("runtime error") != std::string::npos;
}

}  // namespace vtx_test
