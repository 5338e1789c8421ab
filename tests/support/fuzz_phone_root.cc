#include "fuzz_phone_root.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "sandbox.h"

namespace vtx_test {

void EnterFuzzPhoneRoot(__android_logger_function logger) {
  std::string why;
  if (!EnterSandbox(&why)) {
    fprintf(stderr, "cannot enter the phone root: %s\n", why.c_str());
    abort();
  }
  __android_log_set_logger(logger);
}

void DropLogLine(const struct __android_logger_data*, const char*) {}

}  // namespace vtx_test
