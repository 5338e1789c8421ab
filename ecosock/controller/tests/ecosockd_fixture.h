// One real ecosockd per test, checked for survival and sanitizer reports.
#ifndef ECOSOCK_CONTROLLER_TESTS_ECOSOCKD_FIXTURE_H
#define ECOSOCK_CONTROLLER_TESTS_ECOSOCKD_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ecosock_test_client.h"

namespace ecosock_test {

class EcosockdTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(daemon_.Start()) << daemon_.Output(); }
  void TearDown() override {
    EXPECT_TRUE(daemon_.Alive()) << daemon_.Output();
    std::string output = daemon_.Output();
    for (const char* report : {"AddressSanitizer", "ThreadSanitizer", "LeakSanitizer",
                               "runtime error:"}) {
      EXPECT_EQ(std::string::npos, output.find(report)) << output;
    }
    daemon_.Kill();
  }

  // Connects an agent, failing the test when the daemon does not accept it.
  void Join(Agent* agent) { ASSERT_TRUE(agent->Connect()); }

  // Sends 300 with an urgent guard timeout from agent and returns the second
  // in which the flush happened, after making sure it did not straddle one.
  int FlushAt(Agent* agent) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      int before = NowSeconds();
      EXPECT_TRUE(agent->Send("300 1 77\r\n"));
      EXPECT_EQ("400 0", agent->ReadLine());
      if (NowSeconds() == before) return before;
    }
    ADD_FAILURE() << "no flush within one second";
    return 0;
  }

  // Waits until the daemon holds count descriptors (it closes agents that
  // left on its own time).
  bool WaitForDescriptors(int count) {
    for (int waited = 0; waited < kReplyTimeoutMs; waited += 10) {
      if (daemon_.OpenDescriptors() == count) return true;
      usleep(10 * 1000);
    }
    return daemon_.OpenDescriptors() == count;
  }

  Daemon daemon_;
};

}  // namespace ecosock_test

#endif
