// wakescope-keys COMMAND [ARGS...]: runs COMMAND in a fresh phone root whose
// /dev/input holds one "gpio-keys" evdev node, and presses the power key for
// each line written to the FIFO /data/keys (the host simulation's key press;
// the input watcher needs a real node).

#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fuse_devices.h"
#include "sandbox.h"

namespace {

const char kFifo[] = "/data/keys";

void* PressKeys(void* arg) {
  auto* devices = static_cast<vtx_test::FuseDevices*>(arg);
  for (;;) {
    FILE* f = fopen(kFifo, "re");
    if (f == nullptr) return nullptr;
    char line[64];
    while (fgets(line, sizeof(line), f) != nullptr) {
      devices->InjectEvents("event0", {{0, 0, EV_KEY, KEY_POWER, 1},
                                       {0, 0, EV_SYN, SYN_REPORT, 0},
                                       {0, 0, EV_KEY, KEY_POWER, 0},
                                       {0, 0, EV_SYN, SYN_REPORT, 0}});
      devices->WaitForDrained("event0", 10000);
    }
    fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  std::string why;
  if (!vtx_test::EnterSandbox(&why)) {
    fprintf(stderr, "cannot enter the sandbox: %s\n", why.c_str());
    return 1;
  }
  vtx_test::FuseDevices devices;
  if (!devices.AddEvdevDevice("event0", "gpio-keys") || !devices.Start() || mkfifo(kFifo, 0600) != 0) {
    return 1;
  }
  pthread_t presser;
  pthread_create(&presser, nullptr, PressKeys, &devices);
  pthread_detach(presser);
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}
