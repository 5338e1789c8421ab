#ifndef VTX_TEST_DAEMON_PROCESS_H
#define VTX_TEST_DAEMON_PROCESS_H

// A built daemon started by a test, with everything it prints on stdout and
// stderr (its Android log and any sanitizer report) kept for the test.

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spawn_program.h"

namespace vtx_test {

// Not copyable (it owns a thread and a lock).
class DaemonProcess {
 public:
  ~DaemonProcess();

  // Starting again ends the previous run first; the output goes on.
  bool Start(const std::string& path, const std::vector<std::string>& args = {});
  // The same as another user, as init would start it.
  bool StartAs(const Identity& who, const std::string& path, const std::vector<std::string>& args = {});
  pid_t pid() const { return pid_; }
  // Started and not yet ended.
  bool Alive();
  // Kills it and waits until its output is complete.
  void Kill();
  // Exit status (128 + signal when killed) once it ended and its output is
  // complete, -1 if not within the limit (a safety limit, not a timing check).
  int WaitExit(int timeout_ms);

  std::string Output() const;
  // Waits until wanted(output) holds; false at the limit or once the output
  // ended without it.
  bool WaitForOutput(const std::function<bool(const std::string&)>& wanted, int timeout_ms);
  bool SanitizerReported() const;

 private:
  // The daemon blocks once its pipe is full, so a thread keeps it drained
  // for the daemon's whole life.
  void Collect(int fd);
  bool Started(pid_t pid, int fd);
  bool WaitForEnd(int timeout_ms);

  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::thread collector_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::string output_;
  bool ended_ = false;
};

}  // namespace vtx_test

#endif
