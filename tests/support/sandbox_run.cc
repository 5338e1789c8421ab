// vtx-sandbox-run COMMAND [ARGS...]: runs a command inside a fresh phone root,
// as the tests do, for the host simulation and for engineers poking around.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "sandbox.h"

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
  execvp(argv[1], argv + 1);
  fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
  return 127;
}
