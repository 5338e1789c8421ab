// Starting the built daemons from tests: on the target ABI they run through
// the same emulator as the test itself.

#include <elf.h>
#include <errno.h>
#include <string.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "spawn_program.h"

extern char** environ;

namespace vtx_test {

namespace {

// Host tools (/bin/sh) run directly; only target binaries need the emulator.
bool IsTargetBinary(const std::string& path) {
  unsigned char header[20] = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, header, sizeof(header));
  close(fd);
  // Bytes 18 and 19 hold the ELF machine field, low byte first. A short read leaves zeros here and
  // fails the length test below.
  const unsigned machine = header[18] | (header[19] << 8);
  return n == static_cast<ssize_t>(sizeof(header)) && memcmp(header, "\x7f" "ELF", 4) == 0 &&
         machine == EM_ARM;
}

// The program with its arguments, behind the emulator where it needs one.
void AppendCommand(const std::string& path, const std::vector<std::string>& args,
                   std::vector<std::string>* argv_s) {
  if (IsTargetBinary(path)) {
    std::istringstream emulator(VTX_TEST_EMULATOR);
    for (std::string word; emulator >> word;) argv_s->push_back(word);
  }
  argv_s->push_back(path);
  argv_s->insert(argv_s->end(), args.begin(), args.end());
}

// out_fd and err_fd (either may be null) receive the read ends of pipes for
// the child's stdout and stderr; the same fd for both shares one pipe.
pid_t SpawnArgv(std::vector<std::string> argv_s, int* out_fd, int* err_fd, bool no_input) {
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(&s[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (no_input) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (out_fd != nullptr) {
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (err_fd == out_fd) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  }
  if (err_fd != nullptr && err_fd != out_fd) {
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
      if (out_pipe[0] >= 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
      }
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  }
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out_fd != nullptr) {
    close(out_pipe[1]);
    *out_fd = out_pipe[0];
  }
  if (err_pipe[1] >= 0) {
    close(err_pipe[1]);
    *err_fd = err_pipe[0];
  }
  return rc == 0 ? pid : -1;
}

}  // namespace

pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& args, int* stdout_fd) {
  std::vector<std::string> argv_s;
  AppendCommand(path, args, &argv_s);
  return SpawnArgv(std::move(argv_s), stdout_fd, stdout_fd, false);
}

pid_t SpawnProgramSplit(const std::string& path, const std::vector<std::string>& args,
                        int* stdout_fd, int* stderr_fd) {
  std::vector<std::string> argv_s;
  AppendCommand(path, args, &argv_s);
  return SpawnArgv(std::move(argv_s), stdout_fd, stderr_fd, true);
}

pid_t SpawnProgramAs(const Identity& who, const std::string& path, const std::vector<std::string>& args,
                     int* stdout_fd) {
  std::vector<std::string> argv_s = {"setpriv", "--reuid=" + std::to_string(who.uid),
                                     "--regid=" + std::to_string(who.gid)};
  if (who.groups.empty()) {
    argv_s.push_back("--clear-groups");
  } else {
    std::string list;
    for (gid_t g : who.groups) list += (list.empty() ? "" : ",") + std::to_string(g);
    argv_s.push_back("--groups=" + list);
  }
  AppendCommand(path, args, &argv_s);
  return SpawnArgv(std::move(argv_s), stdout_fd, stdout_fd, false);
}

int WaitProgram(pid_t pid, int timeout_ms, int* status) {
  // With timeout_ms 12 the child is checked at 0, 5, 10 and 15 ms of sleep, then -1 is returned
  // and it is left running.
  for (int waited = 0;; waited += 5) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return 0;
    if (r < 0 && errno != EINTR) return -1;
    if (waited >= timeout_ms) return -1;
    struct timespec ts = {0, 5 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

void KillProgram(pid_t pid, int sig) {
  // kill treats 0 and negative pids as groups of processes, so the -1 of a failed spawn must not
  // reach it.
  if (pid > 0) kill(pid, sig);
}

}  // namespace vtx_test
