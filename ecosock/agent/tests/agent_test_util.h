// Helpers shared by the agent's tests.
#ifndef ECOSOCK_AGENT_TEST_UTIL_H
#define ECOSOCK_AGENT_TEST_UTIL_H

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "agent_state.h"
#include "notify_queue.h"
#include "timeout_cache.h"
#include "tcp_session.h"

namespace ecosock_test {

// Adds a session as connect would leave it; ip may be null.
// The guard timeout is set under schedLock too, since the agent's threads may
// already be reading the list.
inline TCPSession* AddSession(int fd, const char* ip, int port, int guardTimeout = 0) {
  pthread_mutex_lock(&schedLock);
  insertTCPSessionList(&tcpConnList, fd);
  TCPSession* session = tcpConnList;
  session->ip = ip != nullptr ? strdup(ip) : nullptr;
  session->port = static_cast<uint16_t>(port);
  if (guardTimeout != 0) session->guardTimeout = guardTimeout;
  pthread_mutex_unlock(&schedLock);
  return session;
}

inline void ReadyQueues() {
  initializeSchedulerQ();
  initializeTimerQ();
  sem_init(&schQdata.semaphore, 0, 0);
  sem_init(&timerQdata.semaphore, 0, 0);
}

// Frees every session and queued item, so leak checking sees none.
inline void ClearAgentState() {
  pthread_mutex_lock(&schedLock);
  while (tcpConnList != nullptr) deleteTCPSessionList(&tcpConnList, tcpConnList->sockfd);
  clearLocalTimeoutCache(&timeoutCache);
  pthread_mutex_unlock(&schedLock);
  initializeSchedulerQ();
  initializeTimerQ();
}

// Waits up to timeout_ms for done().
template <typename Pred>
bool Eventually(Pred done, int timeout_ms = 3000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (done()) return true;
    usleep(5000);
  }
  return done();
}

// The (fd, code) pairs waiting in queue, drained.
inline std::vector<std::pair<int, int>> DrainQueue(NotifyQueue* queue) {
  std::vector<std::pair<int, int>> items;
  while (queue->head != nullptr) {
    int fd = 0, code = 0;
    recvData(queue, &fd, &code);
    items.push_back({fd, code});
  }
  return items;
}

// Renames this process as an application does after its fork: the command
// line "/proc/self/cmdline" shows becomes name. name must not be longer than
// the program's path. false when the command line does not show it (under
// qemu-user it is the one the emulator was started with, whatever the
// program writes over its arguments).
inline bool SetProcessName(const char* name) {
  static const size_t room = strlen(program_invocation_name);
  size_t len = strlen(name);
  if (len > room) return false;
  memset(program_invocation_name, 0, room);
  memcpy(program_invocation_name, name, len);
  char shown[256] = {};
  int fd = open("/proc/self/cmdline", O_RDONLY);
  if (fd < 0) return false;
  ssize_t n = read(fd, shown, sizeof shown - 1);
  close(fd);
  return n > 0 && strcmp(shown, name) == 0;
}

inline bool Emulated() { return VTX_TEST_EMULATOR[0] != '\0'; }

// Runs the current test again in a process the emulator starts under name
// (qemu-user's -0), where /proc/self/cmdline shows it. The child's exit
// status, or -1 when it could not be started.
inline int RunTestNamed(const char* name) {
  std::vector<std::string> args;
  std::istringstream emulator(VTX_TEST_EMULATOR);
  for (std::string word; emulator >> word;) args.push_back(word);
  char self[4096] = {};
  if (args.empty() || readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  args.insert(args.end(), {"-0", name, self,
                           std::string("--gtest_filter=") + test->test_suite_name() + "." +
                               test->name()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The cache file of this process: its application's own, or the default one
// when the process could not be named.
inline const char* CacheFileOf(bool named, const char* appFile) {
  return named ? appFile : "/data/data/localCache.txt";
}

}  // namespace ecosock_test

#endif

// Names the process. Under an emulator, where a process cannot rename
// itself, the test runs in a child started under the name instead, and ends
// here with the child's verdict.
#define ECOSOCK_NAME_PROCESS_OR_SKIP(name)                                                \
  do {                                                                                    \
    if (!ecosock_test::SetProcessName(name)) {                                            \
      if (!ecosock_test::Emulated()) FAIL() << "cannot rename the process to " << (name); \
      int status = ecosock_test::RunTestNamed(name);                                      \
      if (status < 0) GTEST_SKIP() << "no process could be started as " << (name);        \
      ASSERT_EQ(0, status) << "the test failed in a process started as " << (name);       \
      GTEST_SKIP() << "passed in a process the emulator started as " << (name);           \
    }                                                                                     \
  } while (0)

// Skips a test that renames its process more than once, which no process
// under the emulator can.
#define ECOSOCK_SKIP_WHERE_NO_RENAME()                                              \
  do {                                                                              \
    if (ecosock_test::Emulated()) {                                                 \
      GTEST_SKIP() << "under the emulator /proc/self/cmdline shows the argv it was " \
                      "started with, whatever the process writes over it";          \
    }                                                                               \
  } while (0)
