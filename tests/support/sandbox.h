#ifndef VTX_TEST_SANDBOX_H
#define VTX_TEST_SANDBOX_H

// A private phone root for one test process: the paths the deliverables use
// ("/data", "/sys/class", "/proc/uptime", ...) hold test contents, while the
// host's own file system stays untouched.

#include <string>

namespace vtx_test {

// Enters fresh mount and network namespaces and switches to the phone root.
// Must run before any thread starts. On failure says why in *why.
bool EnterSandbox(std::string* why);
bool InSandbox();

}  // namespace vtx_test

#endif
