// vtx-sandbox-run COMMAND [ARGS...]: runs a command inside a fresh phone root,
// as the tests do, for the host simulation and for engineers poking around.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "sandbox.h"

namespace {

const char kUsage[] =
    "usage: vtx-sandbox-run COMMAND [ARGS...]\n"
    "  runs COMMAND inside a fresh phone root, as the tests do\n";

}  // namespace

// It takes no options (the tools' option reader lives above this folder): a
// command never starts with "-", so one that does is a refused option.
int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argv[1][0] == '-') {
    if (argc >= 2) fprintf(stderr, "vtx-sandbox-run: unknown option: %s\n", argv[1]);
    fputs(kUsage, stderr);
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
