/*
 * Checks how the agent binds its table of real libc functions and what its wrappers do while a
 * slot is empty. initializeTCPSessionAgent fills the global libc table from a library file, and
 * the real* wrappers call through that table, so the tests change the file on disk and then look
 * at the slots, the flags, errno and the captured log. Nothing here puts the globals or the
 * library file back, so a test that expects starting values needs a process in which nothing was
 * bound before.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "agent_state.h"
#include "libc_table.h"
#include "log_capture.h"
#include "real_libc.h"
#include "files.h"

namespace {

const char kLibcPath[] = "/system/lib/libc.so";

std::vector<vtx_test::LogLine> ErrorLines(const std::vector<std::string>& texts) {
  std::vector<vtx_test::LogLine> lines;
  for (const std::string& text : texts) lines.push_back({6, "ecosock", text});
  return lines;
}

TEST(EcosockBinding, BindsTheTwelveRealFunctions) {
  vtx_test::LogCapture cap;
  // A nonzero start value, so that the 0 checked below shows initialization writes the variable.
  daemon_proc = 7;
  ASSERT_EQ(0, initializeTCPSessionAgent());
  EXPECT_EQ(1, initialized);
  EXPECT_EQ(0, initializing);
  EXPECT_EQ(0, daemon_proc);
  ASSERT_NE(nullptr, libc);
  const void* slots[] = {
      reinterpret_cast<const void*>(libc->socket),   reinterpret_cast<const void*>(libc->connect),
      reinterpret_cast<const void*>(libc->close),    reinterpret_cast<const void*>(libc->read),
      reinterpret_cast<const void*>(libc->recv),     reinterpret_cast<const void*>(libc->readv),
      reinterpret_cast<const void*>(libc->recvfrom), reinterpret_cast<const void*>(libc->write),
      reinterpret_cast<const void*>(libc->send),     reinterpret_cast<const void*>(libc->writev),
      reinterpret_cast<const void*>(libc->sendto),   reinterpret_cast<const void*>(libc->getaddrinfo),
  };
  for (const void* slot : slots) EXPECT_NE(nullptr, slot);
  int fd = libc->socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(0, libc->close(fd));
  // Trylock returns 0 only on a free mutex, so initialization did not leave it held; the test then
  // owns it and must unlock it.
  EXPECT_EQ(0, pthread_mutex_trylock(&schedLock));
  pthread_mutex_unlock(&schedLock);
  EXPECT_TRUE(cap.Lines().empty());
}

// Binding stops at the first name it cannot resolve, here recvfrom: the six slots before it stay
// filled, and those from it on stay null.
TEST(EcosockBinding, MissingNameKeepsTheSlotsBeforeIt) {
  std::string stub;
  ASSERT_TRUE(vtx_test::ReadFile(ECOSOCK_STUB_LIBC_SO, &stub));
  ASSERT_TRUE(vtx_test::RemovePath(kLibcPath));
  ASSERT_TRUE(vtx_test::WriteFile(kLibcPath, stub, 0755));
  vtx_test::LogCapture cap;
  EXPECT_EQ(-1, initializeTCPSessionAgent());
  EXPECT_EQ(ErrorLines({"[initializeTCPSessionAgent] Error in preloading recvfrom system call"}),
            cap.Lines());
  EXPECT_EQ(1, initializing);
  EXPECT_EQ(0, initialized);
  ASSERT_NE(nullptr, libc);
  // The stand-in's functions before the missing name are bound and callable.
  EXPECT_EQ(1001, realSocket(AF_INET, SOCK_STREAM, 0));
  // Each stub function returns its own number, so a slot bound to the wrong function would show.
  EXPECT_EQ(1002, realConnect(3, nullptr, 0));
  EXPECT_EQ(1003, realClose(3));
  EXPECT_EQ(1004, realRead(3, nullptr, 0));
  EXPECT_EQ(1005, libc->recv(3, nullptr, 0, 0));
  EXPECT_EQ(1006, libc->readv(3, nullptr, 0));
  EXPECT_EQ(nullptr, libc->recvfrom);
  EXPECT_EQ(nullptr, libc->write);
  EXPECT_EQ(nullptr, libc->send);
  EXPECT_EQ(nullptr, libc->writev);
  EXPECT_EQ(nullptr, libc->sendto);
  EXPECT_EQ(nullptr, libc->getaddrinfo);
  // The rest fail with EAGAIN.
  errno = 0;
  EXPECT_EQ(-1, realSend(3, "x", 1, 0));
  EXPECT_EQ(EAGAIN, errno);
}

TEST(EcosockBinding, MissingLibraryFailsTheBinding) {
  ASSERT_TRUE(vtx_test::RemovePath(kLibcPath));
  vtx_test::LogCapture cap;
  EXPECT_EQ(-1, initializeTCPSessionAgent());
  EXPECT_EQ(ErrorLines({"[initializeTCPSessionAgent] Error in preloading LIBC shared library"}),
            cap.Lines());
  EXPECT_EQ(1, initializing);
  EXPECT_EQ(0, initialized);
  ASSERT_NE(nullptr, libc);
  EXPECT_EQ(nullptr, libc->socket);
  errno = 0;
  EXPECT_EQ(-1, realSocket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(EAGAIN, errno);
}

TEST(EcosockBinding, StateStartsUnboundAndUnchecked) {
  EXPECT_EQ(nullptr, libc);
  EXPECT_EQ(0, initializing);
  EXPECT_EQ(0, initialized);
  EXPECT_STREQ("", procName);
  EXPECT_EQ(-1, pid);
  EXPECT_EQ(0, isAppChecked);
  EXPECT_EQ(1, isAppProcess);
  EXPECT_EQ(0, startECOSOCK);
  EXPECT_EQ(0, enableECOSOCK);
  EXPECT_EQ(nullptr, tcpConnList);
  EXPECT_EQ(-1, lastFd);
  // Unbound functions fail with EAGAIN.
  errno = 0;
  // A bound read of zero bytes would not be expected to give EAGAIN, so the error comes from the
  // empty table.
  EXPECT_EQ(-1, realRead(0, nullptr, 0));
  EXPECT_EQ(EAGAIN, errno);
}

}  // namespace
