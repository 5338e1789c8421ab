// The steps an ecosock-app script is made of.
#ifndef ECOSOCK_RADIO_APP_STEPS_H
#define ECOSOCK_RADIO_APP_STEPS_H

#include <stddef.h>

#include <string>
#include <vector>

struct AppProcess {
  char** argv;  // the process's own argument area, rewritten by a rename
  int argc;
};

// Runs the step at args[at]; the number of words it used, or 0 on failure.
int runStep(AppProcess* app, const std::vector<std::string>& args, size_t at);

#endif  // ECOSOCK_RADIO_APP_STEPS_H
