/*
 * Checks the file tree the tests run in: phone directories that can be written, kernel files whose
 * content a test sets, a host system that cannot be changed, and child processes that see the same
 * tree. The paths are absolute, so the process must have entered the sandbox before the first test
 * runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files.h"
#include "sandbox.h"
#include "spawn_program.h"

namespace vtx_test {
namespace {

TEST(Sandbox, PhoneRootsAreFreshAndWritable) {
  ASSERT_TRUE(InSandbox());
  for (const char* dir : {"/data", "/sdcard", "/d", "/system", "/sys/class", "/dev/input"}) {
    struct stat st;
    ASSERT_EQ(0, stat(dir, &st)) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
  }
  EXPECT_FALSE(PathExists("/data/log/wakescope.log0"));
  ASSERT_TRUE(WriteFile("/data/log/x/y.txt", "hello\n"));
  EXPECT_EQ("hello\n", ReadFileOr("/data/log/x/y.txt"));
  // Removes the directory together with the file and subdirectory in it.
  ASSERT_TRUE(RemovePath("/data/log"));
  EXPECT_FALSE(PathExists("/data/log"));
}

TEST(Sandbox, KernelFilesAreTestFiles) {
  ASSERT_TRUE(SetUptime(1234.5, 17));
  // Both numbers are written with two decimals, so 17 becomes 17.00.
  EXPECT_EQ("1234.50 17.00\n", ReadFileOr("/proc/uptime"));
  ASSERT_TRUE(WriteFile("/proc/stat", "cpu  1 2 3 4 5 6 7 0 0 0\n"));
  EXPECT_EQ("cpu  1 2 3 4 5 6 7 0 0 0\n", ReadFileOr("/proc/stat"));
  ASSERT_TRUE(WriteFile("/sys/devices/system/cpu/possible", "0-7\n"));
  EXPECT_EQ("0-7\n", ReadFileOr("/sys/devices/system/cpu/possible"));
  // The rest of /proc is the real one.
  EXPECT_TRUE(PathExists("/proc/self/status"));
}

TEST(Sandbox, HostSystemIsReadOnly) {
  EXPECT_NE(0, access("/usr/bin", W_OK));
  EXPECT_TRUE(PathExists("/bin/sh"));
  int fd = open("/etc/vtx-sandbox-probe", O_CREAT | O_WRONLY, 0644);
  EXPECT_LT(fd, 0);
  if (fd >= 0) close(fd);
}

TEST(Sandbox, SystemLibcIsTheRunningLibc) {
  std::string data;
  ASSERT_TRUE(ReadFile("/system/lib/libc.so", &data));
  ASSERT_GT(data.size(), 4u);
  // The literal is split because a hex escape runs on over hex digits and would swallow the E.
  EXPECT_EQ("\x7f" "ELF", data.substr(0, 4));
}

TEST(Sandbox, SpawnedProgramsShareTheRoot) {
  ASSERT_TRUE(WriteFile("/data/marker", "seen"));
  int out = -1;
  pid_t pid = SpawnProgram("/bin/sh", {"-c", "cat /data/marker"}, &out);
  ASSERT_GT(pid, 0);
  char buf[16] = {};
  ssize_t n = read(out, buf, sizeof(buf) - 1);
  close(out);
  int status = 0;
  ASSERT_EQ(0, WaitProgram(pid, 10000, &status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  // A failed read returns -1, which must not become a string length.
  EXPECT_EQ("seen", std::string(buf, n > 0 ? n : 0));
}

}  // namespace
}  // namespace vtx_test
