/*
 * Tests that the listening socket is created at the path passed in and nowhere else. One test
 * reads the bound address back from the kernel, and the other asks for a path too long to bind and
 * checks the result and the log.
 */
#include "listen_socket.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ecosock/protocol.h"
#include "log_capture.h"
#include "files.h"

namespace {

std::string BoundPath(int fd) {
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  socklen_t length = sizeof addr;
  // Zeroed first, so that a path shorter than the field ends in a null byte; a failed lookup gives
  // an empty string, which matches no expected path.
  if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&addr), &length) != 0) return "";
  return addr.sun_path;
}

bool IsSocket(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISSOCK(st.st_mode);
}

TEST(EcosockdListenSocket, BindsThePathItRemoved) {
  vtx_test::MakeDirs("/data/data");
  const char* other = "/data/data/otherSocket";
  // A stale file at the path is replaced; the built-in path is left alone.
  vtx_test::WriteFile(other, "stale");
  vtx_test::WriteFile(ecosock::kSocketPath, "not ours");
  int fd = ecosockd::create_socket(other);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(other, BoundPath(fd));
  EXPECT_TRUE(IsSocket(other));
  EXPECT_EQ("not ours", vtx_test::ReadFileOr(ecosock::kSocketPath));
  close(fd);
}

TEST(EcosockdListenSocket, PathTooLongForTheAddressIsRefused) {
  // The prefix alone is 11 characters, so the whole is 11 longer than sun_path can hold.
  std::string tooLong = "/data/data/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
  vtx_test::LogCapture log;
  EXPECT_EQ(-1, ecosockd::create_socket(tooLong.c_str()));
  EXPECT_EQ(std::vector<std::string>({"[create_socket] Error in binding the socket,"}),
            log.Texts("ecosock_GC"));
  EXPECT_FALSE(IsSocket(ecosock::kSocketPath));
}

}  // namespace
