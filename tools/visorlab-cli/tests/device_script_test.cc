#include "device_script.h"

#include <gtest/gtest.h>

namespace visorlab_cli {
namespace {

TEST(DeviceScript, ReadsEveryKindOfLine) {
  DeviceScript s;
  std::string why;
  ASSERT_TRUE(ParseDeviceScript("# a played device\n"
                                "reply 21 30 01 \"SW 1#\" 00   # version\n"
                                "\n"
                                "report 2E 3 pad\n"
                                "mouse\t01 05 fb 00\n"
                                "delay 800\n"
                                "stream 2000 5 01 02\n"
                                "unplug\n",
                                &s, &why))
      << why;
  EXPECT_EQ((std::vector<Bytes>{{0x21, 0x30, 0x01, 'S', 'W', ' ', '1', '#', 0x00}}), s.replies);
  Bytes padded(64, 0);
  padded[0] = 0x2E;
  padded[1] = 0x03;
  EXPECT_EQ(std::vector<Bytes>{padded}, s.reports);
  EXPECT_EQ((std::vector<Bytes>{{0x01, 0x05, 0xFB, 0x00}}), s.mouse_reports);
  ASSERT_EQ(3u, s.timeline.size());
  EXPECT_EQ(StepKind::kDelay, s.timeline[0].kind);
  EXPECT_EQ(800, s.timeline[0].delay_ms);
  EXPECT_EQ(StepKind::kStream, s.timeline[1].kind);
  EXPECT_EQ(2000, s.timeline[1].period_us);
  EXPECT_EQ(5u, s.timeline[1].count);
  EXPECT_EQ((Bytes{0x01, 0x02}), s.timeline[1].report);
  EXPECT_EQ(StepKind::kUnplug, s.timeline[2].kind);
}

struct BadScript {
  const char* text;
  const char* why;
};

const BadScript kBad[] = {
    {"reply 21 \"open\n", "line 1: unterminated text"},
    {"\nreply 1zz\n", "line 2: cannot read \"reply 1zz\""},
    {"reply\n", "line 1: cannot read \"reply\""},
    {"report 01 pad 02\n", "line 1: cannot read \"report 01 pad 02\""},  // 65 bytes
    {"stream 0 5 01\n", "line 1: cannot read \"stream 0 5 01\""},
    {"stream 2000 0 01\n", "line 1: cannot read \"stream 2000 0 01\""},
    {"delay -1\n", "line 1: cannot read \"delay -1\""},
    {"unplug now\n", "line 1: cannot read \"unplug now\""},
    {"replay 01\n", "line 1: cannot read \"replay 01\""},
};

TEST(DeviceScript, RefusesWhatItCannotPlay) {
  for (const BadScript& c : kBad) {
    SCOPED_TRACE(c.text);
    DeviceScript s;
    std::string why;
    EXPECT_FALSE(ParseDeviceScript(c.text, &s, &why));
    EXPECT_EQ(c.why, why);
  }
}

}  // namespace
}  // namespace visorlab_cli
