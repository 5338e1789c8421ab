#ifndef VTX_TEST_SANDBOX_H
#define VTX_TEST_SANDBOX_H

// A private phone root for one test process: the paths the deliverables use
// ("/data", "/sys/class", "/proc/uptime", ...) hold test contents, while the
// host's own file system stays untouched.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtx_test {

// Enters fresh mount and network namespaces and switches to the phone root.
// Must run before any thread starts. On failure says why in *why.
bool EnterSandbox(std::string* why);
bool InSandbox();

bool WriteFile(const std::string& path, const std::string& data, mode_t mode = 0644);
bool ReadFile(const std::string& path, std::string* out);
std::string ReadFileOr(const std::string& path, const std::string& fallback = "");
bool MakeDirs(const std::string& path, mode_t mode = 0755);
bool RemovePath(const std::string& path);
bool PathExists(const std::string& path);

// Writes /proc/uptime as the kernel formats it: "%.2f %.2f\n".
bool SetUptime(double uptime_s, double idle_s = 0);

// Starts a built program (through the target emulator when there is one).
// With stdout_fd, the child's stdout and stderr go to a pipe returned there.
pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& args,
                   int* stdout_fd = nullptr);
// 0 when the program ended within timeout_ms (status from waitpid), -1 if not.
int WaitProgram(pid_t pid, int timeout_ms, int* status);
void KillProgram(pid_t pid, int sig);

}  // namespace vtx_test

#endif
