// wakescope-ctl ACTION TEXT: reports an event to the wake monitor daemon, as
// the phone's own components do (2 screen off, 3 screen on, 7 screen timeout
// in milliseconds, 1, 6, 8-10 free-text events).

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "control_client.h"
#include "tool_options.h"

namespace {

const char kUsage[] =
    "usage: wakescope-ctl ACTION TEXT\n"
    "  sends one control message to the running wakescope: ACTION 2 screen off,\n"
    "  3 screen on, 7 screen timeout (TEXT in milliseconds), 1, 6, 8-10 free-text events\n";

}  // namespace

int main(int argc, char** argv) {
  tool_options::ToolArgs args = tool_options::StartToolArgs("wakescope-ctl", argc, argv);
  const char* operands[2] = {};
  int count = 0;
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (count == 2)
      return tool_options::RefuseToolArgs("wakescope-ctl", "unexpected argument", arg.value,
                                          kUsage);
    operands[count++] = arg.value;
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  if (count != 2)
    return tool_options::RefuseToolArgs("wakescope-ctl", "ACTION and TEXT expected", nullptr,
                                        kUsage);
  char* end = nullptr;
  errno = 0;
  const long action = strtol(operands[0], &end, 10);
  if (errno != 0 || end == operands[0] || *end != '\0' || action < INT_MIN || action > INT_MAX) {
    fprintf(stderr, "%s: ACTION must be a 32-bit integer\n", argv[0]);
    return 2;
  }
  if (sendControlMessage(static_cast<int>(action), operands[1]) != 0) {
    fprintf(stderr, "%s: cannot reach %s\n", argv[0], WAKESCOPE_SOCKET_NAME);
    return 1;
  }
  return 0;
}
