// ecosock-phone-app: the scripted application of the agent's phone-condition
// tests. Started under an application's name with the agent preloaded, it
// runs its steps in order: those of ecosock-app (open, get, wait-close,
// close, socket, sleep, align, fork, rename; "<micros> <ID> <event>" lines)
// and these, which print "<name> <value...>" lines:
//   track                       starts the agent and waits until it tracks
//   fork-storm N                N children forked while threads open sockets
//   exec-child                  a program that outlives the application
//   vfork-exit | vfork-exec     a vfork child closes a tracked socket
//   vfork-first-socket          the process's first socket call in a vfork child
//   fork-in-constructor LIB     a library whose constructor forks
//   close-fin N GAP_MS LIMIT_MS N closes, each timed until its peer sees the end
//   flood N                     N connections while the controller does not read
//   answered-traffic            traffic after the controller's answer
//   dropped-removal             a guarded session closed beside a full queue
//   learn FILE                  a learnt timeout reaches the cache file
//   learn-while-writing FILE    a server close learnt beside tracked writes
//   answers-while-writing N     N answers beside tracked writes
// Exits 1 at the first step that fails, 2 on a bad command line.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_steps.h"
#include "phone_app_support.h"
#include "phone_steps.h"

namespace {

using Words = std::vector<std::string>;

struct PhoneStep {
  const char* name;
  size_t words;  // after the name
  int (*run)(const Words& args);
};

int ToInt(const std::string& word) { return atoi(word.c_str()); }

const PhoneStep kPhoneSteps[] = {
    {"track", 0, [](const Words&) { return phone_app::StartAgent(false) ? 0 : 1; }},
    {"fork-storm", 1, [](const Words& a) { return phone_app::ForkStorm(ToInt(a[0])); }},
    {"exec-child", 0, [](const Words&) { return phone_app::ExecChild(); }},
    {"vfork-exit", 0, [](const Words&) { return phone_app::VforkClose(false); }},
    {"vfork-exec", 0, [](const Words&) { return phone_app::VforkClose(true); }},
    {"vfork-first-socket", 0, [](const Words&) { return phone_app::VforkFirstSocket(); }},
    {"fork-in-constructor", 1,
     [](const Words& a) { return phone_app::ForkInConstructor(a[0].c_str()); }},
    {"close-fin", 3,
     [](const Words& a) { return phone_app::CloseFin(ToInt(a[0]), ToInt(a[1]), ToInt(a[2])); }},
    {"flood", 1, [](const Words& a) { return phone_app::Flood(ToInt(a[0])); }},
    {"answered-traffic", 0, [](const Words&) { return phone_app::AnsweredTraffic(); }},
    {"dropped-removal", 0, [](const Words&) { return phone_app::DroppedRemoval(); }},
    {"learn", 1, [](const Words& a) { return phone_app::LearnOne(a[0].c_str()); }},
    {"learn-while-writing", 1,
     [](const Words& a) { return phone_app::LearnWhileWriting(a[0].c_str()); }},
    {"answers-while-writing", 1,
     [](const Words& a) { return phone_app::AnswersWhileWriting(ToInt(a[0])); }},
};

// The words the step at args[at] used, 0 when it failed, -1 when it is not
// one of these steps.
int runPhoneStep(const Words& args, size_t at) {
  for (const PhoneStep& step : kPhoneSteps) {
    if (args[at] != step.name) continue;
    if (args.size() - at - 1 < step.words) return 0;
    Words words(args.begin() + static_cast<long>(at) + 1,
                args.begin() + static_cast<long>(at + 1 + step.words));
    return step.run(words) == 0 ? static_cast<int>(step.words) + 1 : 0;
  }
  return -1;
}

void printUsage(FILE* out) {
  fprintf(out, "usage: ecosock-phone-app STEP... (the steps are listed atop phone_app_main.cc)\n"
               "  ecosock-app steps: open ID IP PORT | get ID | wait-close ID SECS | close ID |\n"
               "    socket | sleep MS | align | fork | rename NAME\n"
               "  phone steps:");
  for (const PhoneStep& step : kPhoneSteps) fprintf(out, " %s", step.name);
  fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  // The command line is overwritten by a rename, so the steps are copied.
  Words args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    printUsage(stdout);
    return 0;
  }
  if (args.empty() || args[0].compare(0, 1, "-") == 0) {
    printUsage(stderr);
    return 2;
  }
  AppProcess app = {argv, argc};
  for (size_t i = 0; i < args.size();) {
    int used = runPhoneStep(args, i);
    if (used < 0) used = runStep(&app, args, i);
    if (used <= 0) {
      fprintf(stderr, "ecosock-phone-app: step %zu (%s) failed\n", i, args[i].c_str());
      return 1;
    }
    i += static_cast<size_t>(used);
  }
  return 0;
}
