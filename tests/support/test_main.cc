// Every test binary enters its own phone root before any test (or thread) runs.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "sandbox.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
  }
  testing::InitGoogleTest(&argc, argv);
  if (!listing) {
    std::string why;
    if (!vtx_test::EnterSandbox(&why)) {
      fprintf(stderr, "cannot enter the test sandbox: %s\n", why.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
