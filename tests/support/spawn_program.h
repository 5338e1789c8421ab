#ifndef VTX_TEST_SPAWN_PROGRAM_H
#define VTX_TEST_SPAWN_PROGRAM_H

// Starting built programs from tests, through the target's emulator when the
// build has one (qemu-arm for armhf).

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtx_test {

// With stdout_fd, the child's stdout and stderr go to a pipe returned there.
pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& args,
                   int* stdout_fd = nullptr);
// The child's stdout and stderr each to a pipe of its own, returned there;
// its stdin is /dev/null, so a program that would wait for input ends.
pid_t SpawnProgramSplit(const std::string& path, const std::vector<std::string>& args,
                        int* stdout_fd, int* stderr_fd);
// 0 when the program ended within timeout_ms (status from waitpid), -1 if not.
int WaitProgram(pid_t pid, int timeout_ms, int* status);
void KillProgram(pid_t pid, int sig);

// Another process of the phone: its user, group and supplementary groups
// (none when empty).
struct Identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};
// Starts the program as that identity (through setpriv, since the tests run as
// root in the phone root).
pid_t SpawnProgramAs(const Identity& who, const std::string& path, const std::vector<std::string>& args,
                     int* stdout_fd = nullptr);

}  // namespace vtx_test

#endif
