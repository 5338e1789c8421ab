#ifndef TOOLS_HAL_DEMO_DEMO_SUPPORT_H
#define TOOLS_HAL_DEMO_DEMO_SUPPORT_H

// Output and file helpers shared by the demos.

#include <string>

namespace hal_demo {

// From now on every Android log line is printed to stdout as "  log P tag: text".
void PrintLogLines();

void Heading(const std::string& title);
// Prints "  ok: what" or "  FAILED: what" and remembers a failure.
void Check(bool ok, const std::string& what);
// 0 when every check passed, else 1.
int ExitStatus();

bool WriteFile(const std::string& path, const std::string& data);
bool ReadFile(const std::string& path, std::string* out);

// The library a demo loads: the build's copy unless the command line names
// another ("DEMO [LIBRARY]"). -1 when the demo runs, else its exit status
// (--help, or a line it refuses).
int ReadDemoArgs(const char* demo, int argc, char** argv, const char* built_path,
                 const char** path);

// The library at path.
void* LoadLibrary(const char* path);

}  // namespace hal_demo

#endif
