#include <gtest/gtest.h>
#include <string.h>
#include <sys/un.h>

#include <string>

#include "ecosock/protocol.h"

namespace {

using namespace ecosock;

TEST(EcosockMessageFormat, EachMessageHasItsExactBytes) {
  struct Case {
    int code;
    const char* expected;
  };
  const Case cases[] = {
      {100, "100 17 10.1.2.3 443 0\r\n"}, {200, "200 9 192.168.0.1 80 600\r\n"},
      {300, "300 4 1234\r\n"},            {400, "400 0\r\n"},
      {500, "500 33 4321\r\n"},
  };
  for (const Case& c : cases) {
    char buf[kMessageSize];
    memset(buf, 'x', sizeof buf);
    int len = -1;
    switch (c.code) {
      case 100: len = formatEndpointMessage(buf, sizeof buf, 100, 17, "10.1.2.3", 443, 0); break;
      case 200: len = formatEndpointMessage(buf, sizeof buf, 200, 9, "192.168.0.1", 80, 600); break;
      case 300: len = formatRegisterBatchClose(buf, sizeof buf, 4, 1234); break;
      case 400: len = formatBatchClosure(buf, sizeof buf); break;
      case 500: len = formatDeregisterConnection(buf, sizeof buf, 33, 4321); break;
    }
    EXPECT_EQ(static_cast<int>(strlen(c.expected)), len) << c.code;
    EXPECT_EQ(std::string(c.expected), std::string(buf)) << c.code;
  }
}

TEST(EcosockMessageFormat, TextThatDoesNotFitIsRefusedWhole) {
  char buf[8];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(-1, formatEndpointMessage(buf, sizeof buf, 100, 17, "10.1.2.3", 443, 0));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(-1, formatDeregisterConnection(buf, sizeof buf, 33, 4321));
  EXPECT_STREQ("", buf);
  // Exactly fitting text plus terminator.
  EXPECT_EQ(7, formatBatchClosure(buf, sizeof buf));
  EXPECT_EQ(-1, formatBatchClosure(buf, 7));
  char big[kMessageSize];
  EXPECT_EQ(-1, formatEndpointMessage(big, sizeof big, 100, 1, nullptr, 1, 0));
  std::string longIp(300, '1');
  EXPECT_EQ(-1, formatEndpointMessage(big, sizeof big, 100, 1, longIp.c_str(), 1, 0));
  EXPECT_STREQ("", big);
}

TEST(EcosockEndpointKey, IsIpUnderscorePortAndNeverCut) {
  char key[kAgentKeySize];
  EXPECT_EQ(12, formatEndpointKey(key, sizeof key, "10.1.2.3", 443));
  EXPECT_STREQ("10.1.2.3_443", key);
  EXPECT_EQ(21, formatEndpointKey(key, sizeof key, "255.255.255.255", 65535));
  EXPECT_STREQ("255.255.255.255_65535", key);
  EXPECT_EQ(9, formatEndpointKey(key, sizeof key, "1.2.3.4", 0));
  EXPECT_STREQ("1.2.3.4_0", key);
  char small[kControllerKeySize];
  std::string ip31(31, '7');
  EXPECT_EQ(-1, formatEndpointKey(small, sizeof small, ip31.c_str(), 80));
  EXPECT_STREQ("", small);
  EXPECT_EQ(-1, formatEndpointKey(small, sizeof small, nullptr, 80));
}

TEST(EcosockAddress, IsTheUnixPathWithLength110) {
  struct sockaddr_un addr;
  memset(&addr, 0xa5, sizeof addr);
  EXPECT_EQ(110u, buildControllerAddress(&addr));
  EXPECT_EQ(AF_UNIX, addr.sun_family);
  EXPECT_STREQ("/data/data/ecosockSocket", addr.sun_path);
  for (size_t i = strlen(addr.sun_path); i < sizeof addr.sun_path; ++i) {
    ASSERT_EQ(0, addr.sun_path[i]) << i;
  }
}

TEST(EcosockAddress, PathThatDoesNotFitIsRefused) {
  struct sockaddr_un addr;
  EXPECT_EQ(110u, buildSocketAddress(&addr, std::string(107, 'p').c_str()));
  EXPECT_EQ(std::string(107, 'p'), addr.sun_path);
  EXPECT_EQ(0u, buildSocketAddress(&addr, std::string(108, 'p').c_str()));
  EXPECT_STREQ("", addr.sun_path);
  EXPECT_EQ(0u, buildSocketAddress(&addr, nullptr));
}

}  // namespace
