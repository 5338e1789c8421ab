// wakescope-ctl ACTION TEXT: reports an event to the wake monitor daemon, as
// the phone's own components do (2 screen off, 3 screen on, 7 screen timeout
// in milliseconds, 1, 6, 8-10 free-text events).

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "control_client.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s ACTION TEXT\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  errno = 0;
  const long action = strtol(argv[1], &end, 10);
  if (errno != 0 || end == argv[1] || *end != '\0' || action < INT_MIN || action > INT_MAX) {
    fprintf(stderr, "%s: ACTION must be a 32-bit integer\n", argv[0]);
    return 2;
  }
  if (sendControlMessage(static_cast<int>(action), argv[2]) != 0) {
    fprintf(stderr, "%s: cannot reach %s\n", argv[0], WAKESCOPE_SOCKET_NAME);
    return 1;
  }
  return 0;
}
