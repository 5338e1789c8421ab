#ifndef VTX_TEST_FILES_H
#define VTX_TEST_FILES_H

// File helpers for tests inside the phone root: writing the contents of
// kernel and system files, reading back what the code under test wrote.

#include <sys/types.h>

#include <string>

namespace vtx_test {

bool WriteFile(const std::string& path, const std::string& data, mode_t mode = 0644);
bool ReadFile(const std::string& path, std::string* out);
std::string ReadFileOr(const std::string& path, const std::string& fallback = "");
bool MakeDirs(const std::string& path, mode_t mode = 0755);
bool RemovePath(const std::string& path);
bool PathExists(const std::string& path);

// Writes /proc/uptime as the kernel formats it: "%.2f %.2f\n".
bool SetUptime(double uptime_s, double idle_s = 0);

}  // namespace vtx_test

#endif
