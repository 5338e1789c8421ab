// ecosock-app: an "application" for the socket session agent, a real process
// that opens keep-alive HTTP connections and uses them as a script says. Start
// it under an application's name (exec -a com.android.email) with the agent
// preloaded; as "zygote" with a fork and rename step it plays Android's
// application start.
//
// Usage: ecosock-app STEP...
//   open ID IP PORT     a TCP connection, named ID (0-15)
//   get ID              one request and its whole response
//   wait-close ID SECS  waits for the server's close
//   close ID
//   socket              a TCP socket opened and closed at once
//   sleep MS | align    pause; align waits for the next second plus 100 ms
//   fork                the parent waits for its child and ends with its status
//   rename NAME         the process's command line becomes NAME
// Prints "<micros> <ID> <event>" per step outcome; exits 1 at the first
// step that fails.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_steps.h"
#include "tool_options.h"

namespace {

const char kUsage[] =
    "usage: ecosock-app STEP...\n"
    "  open ID IP PORT     a TCP connection, named ID (0-15)\n"
    "  get ID              one request and its whole response\n"
    "  wait-close ID SECS  waits for the server's close\n"
    "  close ID\n"
    "  socket              a TCP socket opened and closed at once\n"
    "  sleep MS | align    pause; align waits for the next second plus 100 ms\n"
    "  fork                the parent waits for its child and ends with its status\n"
    "  rename NAME         the process's command line becomes NAME\n"
    "  prints \"<micros> <ID> <event>\" per step outcome; exits 1 at the first step that fails\n";

}  // namespace

int main(int argc, char** argv) {
  tool_options::ToolArgs line = tool_options::StartToolArgs("ecosock-app", argc, argv);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&line, &arg);) {
  }
  const int verdict = tool_options::ToolArgsVerdict(line, kUsage);
  if (verdict >= 0) return verdict;
  // The command line is overwritten by a rename, so the steps are copied.
  std::vector<std::string> args(argv + 1, argv + argc);
  AppProcess app = {argv, argc};
  for (size_t i = 0; i < args.size();) {
    int used = runStep(&app, args, i);
    if (used <= 0) {
      fprintf(stderr, "ecosock-app: step %zu (%s) failed\n", i, args[i].c_str());
      return 1;
    }
    i += static_cast<size_t>(used);
  }
  return 0;
}
