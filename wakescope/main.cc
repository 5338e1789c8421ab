// wakescope: records sleep, wake, wakelocks, battery, CPU statistics, user
// input and screen events in a rotating event log, on fresh non-ship builds.

#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "control.h"
#include "event_log.h"
#include "input_watcher.h"
#include "startup.h"
#include "tick.h"
#include "wakescope_log.h"

namespace {

[[noreturn]] void disable(const char* why) {
  ALOGI("%s", why);
  removeEnableFile();
  exit(1);
}

void startThread(void* (*body)(void*)) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, body, nullptr) == 0) pthread_detach(thread);
}

}  // namespace

int main() {
  if (checkEnable() != 0) disable("wakescope disable r1");
  if (checkBuildDate() != 0) disable("wakescope disable r2");
  readEnableFile();
  if (openEventLog() < 0) {
    ALOGI("log file open fail");
    exit(1);
  }
  const int listen_fd = createControlSocket();
  const int socket_errno = errno;
  startThread(tickThread);
  startThread(inputThread);
  if (listen_fd < 0) {
    ALOGI("sock error [%d] / [%s]", listen_fd, strerror(socket_errno));
    exit(1);
  }
  acceptLoop(listen_fd);
}
