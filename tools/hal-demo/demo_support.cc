#include "demo_support.h"

#include <android/log.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "library_loader.h"
#include "tool_options.h"

namespace hal_demo {
namespace {

bool g_failed = false;

char PriorityLetter(int priority) {
  switch (priority) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    case ANDROID_LOG_ERROR: return 'E';
    default: return '?';
  }
}

void PrintLine(const struct __android_logger_data* data, const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  printf("  log %c %s: %s\n", PriorityLetter(data->priority), data->tag ? data->tag : "",
         text.c_str());
  fflush(stdout);
}

bool MakeParentDirs(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    if (mkdir(path.substr(0, pos).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

void PrintLogLines() {
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger(PrintLine);
}

void Heading(const std::string& title) {
  printf("\n--- %s ---\n", title.c_str());
  fflush(stdout);
}

void Check(bool ok, const std::string& what) {
  printf("  %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  fflush(stdout);
  if (!ok) g_failed = true;
}

int ExitStatus() { return g_failed ? 1 : 0; }

bool WriteFile(const std::string& path, const std::string& data) {
  if (!MakeParentDirs(path)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  return close(fd) == 0 && ok;
}

bool ReadFile(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) out->append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

int ReadDemoArgs(const char* demo, int argc, char** argv, const char* built_path,
                 const char** path) {
  const std::string usage = std::string("usage: ") + demo + " [LIBRARY]\n" +
                            "  loads LIBRARY (default " + built_path +
                            ") as its host does and shows what it did\n";
  *path = built_path;
  tool_options::ToolArgs args = tool_options::StartToolArgs(demo, argc, argv);
  int operands = 0;
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (operands++ > 0)
      return tool_options::RefuseToolArgs(demo, "unexpected argument", arg.value, usage.c_str());
    *path = arg.value;
  }
  return tool_options::ToolArgsVerdict(args, usage.c_str());
}

void* LoadLibrary(const char* path) {
  printf("loading %s\n", path);
  std::string why;
  void* handle = vtx_test::LoadLibrary(path, &why);
  if (handle == nullptr) printf("  FAILED: %s\n", why.c_str());
  return handle;
}

}  // namespace hal_demo
