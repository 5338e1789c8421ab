#include <gtest/gtest.h>

#include <string>

#include "ecosock/protocol.h"

namespace {

using namespace ecosock;

TEST(EcosockParser, LineWithoutCodeIsRefused) {
  const char* lines[] = {"", "   ", "100", "abc 100", "x100 5", "-", "\t400"};
  for (const char* line : lines) {
    Message msg;
    EXPECT_EQ(kParseNoCode, parseLine(line, &msg)) << line;
  }
  Message msg;
  EXPECT_EQ(kParseNoCode, parseLine(nullptr, &msg));
}

TEST(EcosockParser, FieldsOfEachCode) {
  struct Case {
    const char* line;
    int code, items, connId;
    const char* ip;
    int port, timeout, interArrivalTime, pid, value;
  };
  const Case cases[] = {
      {"100 5 1.2.3.4 443 30", 100, 5, 5, "1.2.3.4", 443, 30, 0, 0, 0},
      {"200 -1 10.0.0.1 80 0", 200, 5, -1, "10.0.0.1", 80, 0, 0, 0, 0},
      // Missing fields read as 0, the ip as empty text.
      {"100 5 1.2.3.4 443", 100, 4, 5, "1.2.3.4", 443, 0, 0, 0, 0},
      {"100 5 1.2.3.4", 100, 3, 5, "1.2.3.4", 0, 0, 0, 0, 0},
      {"200 7", 200, 2, 7, "", 0, 0, 0, 0, 0},
      {"100 x", 100, 1, 0, "", 0, 0, 0, 0, 0},
      {"100 5 1.2.3.4 port 30", 100, 3, 5, "1.2.3.4", 0, 0, 0, 0, 0},
      {"300 4 1234", 300, 3, 0, "", 0, 0, 4, 1234, 0},
      {"300 4", 300, 2, 0, "", 0, 0, 4, 0, 0},
      {"500 33 4321", 500, 3, 33, "", 0, 0, 0, 4321, 0},
      {"500 zz", 500, 1, 0, "", 0, 0, 0, 0, 0},
      {"400 0", 400, 2, 0, "", 0, 0, 0, 0, 0},
      {"400 x", 400, 1, 0, "", 0, 0, 0, 0, 0},
      {"400 0 trailing", 400, 2, 0, "", 0, 0, 0, 0, 0},
      // Codes nobody sends yield no items.
      {"999 1 2 3", 999, 0, 0, "", 0, 0, 0, 0, 0},
      {"  100   5   1.2.3.4   443   30  ", 100, 5, 5, "1.2.3.4", 443, 30, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Message msg;
    ASSERT_EQ(kParseOk, parseLine(c.line, &msg)) << c.line;
    EXPECT_EQ(c.code, msg.code) << c.line;
    EXPECT_EQ(c.items, msg.items) << c.line;
    EXPECT_EQ(c.connId, msg.connId) << c.line;
    EXPECT_STREQ(c.ip, msg.ip) << c.line;
    EXPECT_EQ(c.port, msg.port) << c.line;
    EXPECT_EQ(c.timeout, msg.timeout) << c.line;
    EXPECT_EQ(c.interArrivalTime, msg.interArrivalTime) << c.line;
    EXPECT_EQ(c.pid, msg.pid) << c.line;
    EXPECT_EQ(c.value, msg.value) << c.line;
  }
}

TEST(EcosockParser, IpOver31CharactersIsRefused) {
  std::string ip31(31, '9');
  Message msg;
  ASSERT_EQ(kParseOk, parseLine(("100 5 " + ip31 + " 80 7").c_str(), &msg));
  EXPECT_EQ(ip31, msg.ip);
  EXPECT_EQ(80, msg.port);
  EXPECT_EQ(5, msg.items);
  std::string ip32(32, '9');
  ASSERT_EQ(kParseFieldTooLong, parseLine(("200 5 " + ip32 + " 80 7").c_str(), &msg));
  EXPECT_EQ(200, msg.code);
  EXPECT_EQ(0, msg.items);
  EXPECT_EQ(0, msg.port);
  EXPECT_STREQ("", msg.ip);
}

// Every number is read in the int range or the line is refused: "2147483648"
// must not wrap to a negative timeout, nor saturate on 32-bit builds.
TEST(EcosockParser, NumbersOutOfTheIntRangeMakeTheLineMalformed) {
  struct Case {
    const char* line;
    int result;
    int code;
  };
  const Case cases[] = {
      {"100 5 1.2.3.4 443 2147483648", kParseBadNumber, 100},
      {"100 5 1.2.3.4 443 -2147483649", kParseBadNumber, 100},
      {"100 5 1.2.3.4 99999999999999999999 30", kParseBadNumber, 100},
      {"200 4294967301 1.2.3.4 443 30", kParseBadNumber, 200},
      {"300 2147483648 1234", kParseBadNumber, 300},
      {"300 4 9223372036854775808", kParseBadNumber, 300},
      {"500 -2147483649 4321", kParseBadNumber, 500},
      {"400 2147483648", kParseBadNumber, 400},
      {"4294967696 0", kParseNoCode, 0},
      {"-2147483649 0", kParseNoCode, 0},
  };
  for (const Case& c : cases) {
    Message msg;
    EXPECT_EQ(c.result, parseLine(c.line, &msg)) << c.line;
    EXPECT_EQ(c.code, msg.code) << c.line;
    EXPECT_EQ(0, msg.items) << c.line;
    EXPECT_EQ(0, msg.connId) << c.line;
    EXPECT_EQ(0, msg.port) << c.line;
    EXPECT_EQ(0, msg.timeout) << c.line;
    EXPECT_EQ(0, msg.interArrivalTime) << c.line;
    EXPECT_EQ(0, msg.pid) << c.line;
    EXPECT_EQ(0, msg.value) << c.line;
    EXPECT_STREQ("", msg.ip) << c.line;
  }
  // The ends of the range are numbers like any other.
  Message msg;
  ASSERT_EQ(kParseOk, parseLine("100 -2147483648 1.2.3.4 443 2147483647", &msg));
  EXPECT_EQ(5, msg.items);
  EXPECT_EQ(-2147483647 - 1, msg.connId);
  EXPECT_EQ(2147483647, msg.timeout);
}

}  // namespace
