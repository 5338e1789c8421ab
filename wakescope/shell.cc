#include "shell.h"

#include <stdio.h>
#include <stdlib.h>

void runShellCommand(const char* format, const char* path) {
  char command[128];
  // The formats name fixed paths only; a cut command is not run.
  int n = snprintf(command, sizeof(command), format, path);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(command)) return;
  int ignored = system(command);
  (void)ignored;
}
