#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "event_log_reader.h"
#include "svg_timeline.h"
#include "timeline.h"

namespace {

using namespace wakescope_plot;

// A record as the daemon writes it: "%10.3f, %d, %s\n", at most 255 characters.
std::string Rec(double stamp, int code, const std::string& text) {
  char line[256];
  snprintf(line, sizeof(line), "%10.3f, %d, %s\n", stamp, code, text.c_str());
  return line;
}

struct Parsed {
  double stamp;
  int code;
  std::string text;
};

std::vector<Parsed> Records(const LogGeneration& g) {
  std::vector<Parsed> out;
  for (const LogRecord& r : g.records) out.push_back({r.stamp, r.code, r.text});
  return out;
}

bool operator==(const Parsed& a, const Parsed& b) {
  return a.stamp == b.stamp && a.code == b.code && a.text == b.text;
}

void PrintTo(const Parsed& p, std::ostream* os) { *os << p.stamp << "/" << p.code << "/'" << p.text << "'"; }

TEST(EventLogReader, ReadsRecordsWithTheirOwnLineBreaks) {
  const std::string log = "Fri Dec 18 19:00:00 UTC 2026\n" + Rec(123.5, 108, "85\n") +
                          Rec(1000, 2, "screen off: power key") + Rec(1000.5, 101, "") +
                          Rec(1300, 102, "") + Rec(1301.25, 106, "PowerManagerService.Display\n") +
                          Rec(1302, 8, "two\nlines");
  const LogGeneration g = ParseEventLog("wakescope.log0", log);
  EXPECT_EQ(g.date_line, "Fri Dec 18 19:00:00 UTC 2026");
  EXPECT_EQ(g.skipped_lines, 0u);
  EXPECT_EQ(Records(g), (std::vector<Parsed>{{123.5, 108, "85\n"},
                                             {1000, 2, "screen off: power key"},
                                             {1000.5, 101, ""},
                                             {1300, 102, ""},
                                             {1301.25, 106, "PowerManagerService.Display\n"},
                                             {1302, 8, "two\nlines"}}));
}

TEST(EventLogReader, ACutRecordIsFollowedOnItsLineByTheNext) {
  // A 300-character text gives a record of 255 characters and no newline.
  const std::string cut = Rec(10, 106, std::string(300, 'w'));
  ASSERT_EQ(cut.size(), 255u);
  const LogGeneration g = ParseEventLog("log", "date\n" + cut + Rec(11, 108, "50\n") + Rec(12, 3, "on"));
  EXPECT_EQ(g.skipped_lines, 0u);
  EXPECT_EQ(Records(g), (std::vector<Parsed>{{10, 106, std::string(255 - 17, 'w')}, {11, 108, "50\n"}, {12, 3, "on"}}));
}

TEST(EventLogReader, MalformedLinesAndUnknownCodesAreSkippedAndCounted) {
  const std::string log = "date line\n"
                          "garbage before any record\n" +
                          Rec(5, 2, "off") + std::string(300, 'x') + "\n" +  // past any record's room
                          Rec(6, 105, "no such code") + "  12.3, 2, stamp with one decimal\n" +
                          Rec(7, 3, "on") + "\x01\xff binary tail" + "\n" + "      8.000, 3, cut head";
  const LogGeneration g = ParseEventLog("log", log);
  // "garbage", the x's beyond the off record's 255 characters, code 105; the
  // one-decimal line and the binary tail are text of the records before them.
  EXPECT_EQ(g.skipped_lines, 3u);
  ASSERT_EQ(g.records.size(), 3u);
  EXPECT_EQ(g.records[0].code, 2);
  EXPECT_EQ(g.records[1].text, "on\n\x01\xff binary tail");
  EXPECT_EQ(g.records[2].text, "cut head");
}

TEST(EventLogReader, EmptyOrRecordOnlyFiles) {
  EXPECT_TRUE(ParseEventLog("log", "").records.empty());
  const LogGeneration g = ParseEventLog("log", Rec(1, 1, "no date line"));
  EXPECT_EQ(g.date_line, "");
  EXPECT_EQ(Records(g), (std::vector<Parsed>{{1, 1, "no date line"}}));
}

TEST(Timeline, SpansMarksAndBattery) {
  const std::string log = "date\n" + Rec(100, 108, "90\n") + Rec(1000, 2, "screen off: power key") +
                          Rec(1000.5, 101, "") + Rec(1300, 102, "") +
                          Rec(1301, 106, "PowerManagerService.Display wlan_rx\n") + Rec(1302, 3, "screen on") +
                          Rec(1303, 103, "|1|116|") + Rec(1304, 7, "15000") + Rec(1390, 2, "screen off: timeout") +
                          Rec(1400, 108, "84\n");
  const Timeline t = BuildTimeline(ParseEventLog("wakescope.log0", log));
  EXPECT_EQ(t.first, 100);
  EXPECT_EQ(t.last, 1400);
  ASSERT_EQ(t.screen_off.size(), 2u);
  EXPECT_EQ(t.screen_off[0].start, 1000);
  EXPECT_EQ(t.screen_off[0].end, 1302);
  EXPECT_EQ(t.screen_off[1].start, 1390);  // still off at the end of the log
  EXPECT_EQ(t.screen_off[1].end, 1400);
  ASSERT_EQ(t.suspended.size(), 1u);
  EXPECT_EQ(t.suspended[0].start, 1000.5);
  EXPECT_EQ(t.suspended[0].end, 1300);
  ASSERT_EQ(t.wakelocks.size(), 1u);
  EXPECT_EQ(t.wakelocks[0].label, "PowerManagerService.Display wlan_rx");
  ASSERT_EQ(t.battery.size(), 2u);
  EXPECT_EQ(t.battery[1].percent, 84);
  ASSERT_EQ(t.inputs.size(), 1u);
  EXPECT_EQ(t.inputs[0].label, "input |1|116|");
  ASSERT_EQ(t.control.size(), 4u);
  EXPECT_EQ(t.control[2].label, "7: 15000");
  EXPECT_EQ(t.unpaired_sleep_records, 0u);
}

TEST(Timeline, UnpairedSleepRecordsAreCountedNotDrawn) {
  const Timeline t = BuildTimeline(
      ParseEventLog("log", "d\n" + Rec(1, 102, "") + Rec(2, 101, "") + Rec(3, 101, "") + Rec(4, 102, "") +
                               Rec(5, 101, "")));
  ASSERT_EQ(t.suspended.size(), 1u);
  EXPECT_EQ(t.suspended[0].start, 3);
  EXPECT_EQ(t.unpaired_sleep_records, 3u);
}

TEST(SvgTimeline, TextFromTheLogCannotBreakThePicture) {
  EXPECT_EQ(EscapeXml("a<b>&'\"\x01\xc3"), "a&lt;b&gt;&amp;&apos;&quot;  ");
  const Timeline t =
      BuildTimeline(ParseEventLog("log", "d\n" + Rec(1, 2, "off") + Rec(2, 106, "<script>x</script>\n")));
  const std::string svg = RenderSvg({t});
  EXPECT_EQ(svg.find("<script>"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

// Draws in a child process, so that a picture that never finishes fails the
// test after `ms` instead of stalling it; false then.
bool RenderWithin(const Timeline& t, int ms, std::string* svg) {
  int out[2];
  if (pipe(out) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string picture = RenderSvg({t});
    for (size_t done = 0; done < picture.size();) {
      const ssize_t n = write(out[1], picture.data() + done, picture.size() - done);
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(out[1]);
  bool finished = false;
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, ms) == 1) {
    char chunk[4096];
    const ssize_t n = read(out[0], chunk, sizeof(chunk));
    if (n <= 0) {
      finished = n == 0;
      break;
    }
    svg->append(chunk, static_cast<size_t>(n));
  }
  close(out[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return finished;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Stamps no daemon writes, in a file handed to the tool: the axis keeps its
// few ticks, even where adding a step no longer changes a number that large.
TEST(SvgTimeline, HugeStampsStillGiveAFewAxisTicks) {
  for (const std::string& stamp : {std::string("50000000000000000000000000000000000000.000"),
                                  std::string(320, '9') + ".000"}) {
    SCOPED_TRACE(stamp.substr(0, 12));
    const Timeline t = BuildTimeline(ParseEventLog("log", "d\n" + stamp + ", 104, 2\n"));
    std::string svg;
    ASSERT_TRUE(RenderWithin(t, 5000, &svg));
    EXPECT_LE(Count(svg, "stroke='black' stroke-width='2'"), 20u);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

}  // namespace
