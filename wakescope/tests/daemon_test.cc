// The real program in the phone root: start-up policy, the control socket
// and its action table, a suspend seen by the tick thread, and bad clients.

#include <cutils/sockets.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "daemon_harness.h"
#include "files.h"
#include "spawn_program.h"
#include "test_phone.h"

namespace {

using vtx_test::PathExists;
using vtx_test::ReadFileOr;
using wakescope_test::ControlTexts;
using wakescope_test::Daemon;
using wakescope_test::DaemonTest;
using wakescope_test::kEnableFile;
using wakescope_test::kLog;
using wakescope_test::MessageBytes;
using wakescope_test::PhoneSetup;
using wakescope_test::PreparePhone;
using wakescope_test::SendRaw;
using Texts = std::vector<std::string>;

// The missing marker is final even though the enable file asks for both options. The list is
// compared whole, so it also shows that no date was read and no log rotated before the exit with
// status 1.
TEST_F(DaemonTest, WithoutTheMarkerGivesUpAfterSixAttempts) {
  PhoneSetup setup;
  setup.marker = false;
  setup.enable_file = "led debug\n";
  PreparePhone(setup);
  ASSERT_TRUE(daemon_.Start());
  EXPECT_EQ(daemon_.WaitExit(), 1);
  EXPECT_EQ(daemon_.Texts(), (Texts{"checkEnable 1", "checkEnable 2", "checkEnable 3", "checkEnable 4",
                                    "checkEnable 5", "checkEnable 6", "wakescope disable r1"}));
  // The enable file written by the setup must be deleted on this path too.
  EXPECT_FALSE(PathExists(kEnableFile));
}

// One build and the verdict expected for it. The age is in seconds before kNow and may be
// negative; a null ship value leaves the property unset.
struct PolicyCase {
  const char* name;
  long build_age;
  const char* ship;
  bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

class StartupPolicyTest : public DaemonTest, public ::testing::WithParamInterface<PolicyCase> {};

// Waits until a second has just begun, so that the daemon's reading of the
// clock about a second after its start falls into the second planned for it.
void AtTheStartOfASecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  usleep(static_cast<useconds_t>((1000000000L - now.tv_nsec) / 1000 + 10000));
}

TEST_P(StartupPolicyTest, FreshNonShipBuildsOnly) {
  const PolicyCase& c = GetParam();
  PhoneSetup setup;
  setup.build_age = c.build_age;
  setup.ship = c.ship;
  setup.enable_file = "\n";
  // The age is exact only when the daemon read the clock in the planned
  // second; under load it may read a later one, and the run is repeated.
  std::unique_ptr<Daemon> daemon;
  long build = 0, now = 0, age = 0;
  for (int attempt = 0; attempt < 5 && (attempt == 0 || age != c.build_age); ++attempt) {
    AtTheStartOfASecond();
    build = PreparePhone(setup);
    daemon = std::make_unique<Daemon>();
    ASSERT_TRUE(daemon->Start());
    ASSERT_TRUE(daemon->WaitForPrefix(":")) << daemon->Output();
    const Texts texts = daemon->Texts();
    ASSERT_GE(texts.size(), 2u);
    ASSERT_EQ(sscanf(texts[1].c_str(), ":%ld: %ld: %ld", &build, &now, &age), 3) << texts[1];
  }
  ASSERT_EQ(age, c.build_age);
  const Texts head = {"curdate " + std::to_string(now) + ":" + std::to_string(now) + "\n",
                      ":" + std::to_string(build) + ": " + std::to_string(now) + ": " + std::to_string(c.build_age)};
  if (c.accepted) {
    ASSERT_TRUE(daemon->WaitForPrefix("delete oldest log")) << daemon->Output();
    const Texts texts = daemon->Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 3),
              (Texts{head[0], head[1], "delete oldest log " + kLog + "3 ret=-1"}));
    EXPECT_TRUE(PathExists(kEnableFile));
    EXPECT_FALSE(PathExists("/data/log/wakescopeTEMPDATE"));
  } else {
    EXPECT_EQ(daemon->WaitExit(), 1);
    Texts expected = head;
    expected.push_back("wakescope disable r2");
    EXPECT_EQ(daemon->Texts(), expected);
    EXPECT_FALSE(PathExists(kEnableFile));
  }
  EXPECT_FALSE(daemon->SanitizerReported()) << daemon->Output();
}

// Fourteen days are 14 * 86400 = 1209600 seconds, and that age still passes while one second more
// fails. Ages of zero and below fail as well. The ship property must read exactly "false": a
// capital letter, "0" or an absent property is refused.
INSTANTIATE_TEST_SUITE_P(
    Builds, StartupPolicyTest,
    ::testing::Values(PolicyCase{"FourteenDaysOld", 1209600, "false", true},
                      PolicyCase{"OneSecondOlder", 1209601, "false", false},
                      PolicyCase{"BuiltNow", 0, "false", false},
                      PolicyCase{"FromTheFuture", -3600, "false", false},
                      PolicyCase{"ShipAbsent", 3600, nullptr, false},
                      PolicyCase{"ShipFalseCapital", 3600, "False", false},
                      PolicyCase{"ShipZero", 3600, "0", false}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

TEST_F(DaemonTest, EnableFileWithLedAndDebugTurnsOnBoth) {
  vtx_test::WriteFile("/sys/class/vtx/led/led_g", "");
  PhoneSetup setup;
  setup.enable_file = "led debug\n";
  StartServing(setup);
  const Texts texts = daemon_.Texts();
  // Guards the slice below, which reads up to index 4. The two date texts take indexes 0 and 1, so
  // the option texts start at 2.
  ASSERT_GE(texts.size(), 5u);
  // The length 10 is the nine characters of "led debug" plus the newline. Debug is reported first
  // although the file names led first, so the order follows the program's checks and not the file.
  EXPECT_EQ(Texts(texts.begin() + 2, texts.begin() + 5),
            (Texts{"read startfile len=10 led debug\n", "debug enable", "led enable"}));
  // The tick thread pulses the green LED once per screen-off tick.
  for (int i = 0; i < 1000 && ReadFileOr("/sys/class/vtx/led/led_g").size() < 3; ++i) usleep(10000);
  // Only the first three characters are compared, because later ticks may have added to the file
  // by the time it is read.
  EXPECT_EQ(ReadFileOr("/sys/class/vtx/led/led_g").substr(0, 3), "640");
}

struct EnableFileCase {
  const char* name;
  const char* contents;  // nullptr: absent
};

void PrintTo(const EnableFileCase& c, std::ostream* os) { *os << c.name; }

// Runs the same checks for a file without options and for no file at all; both must end in the
// same state.
class EnableFileTest : public DaemonTest, public ::testing::WithParamInterface<EnableFileCase> {};

TEST_P(EnableFileTest, SelectsNoOption) {
  vtx_test::WriteFile("/sys/class/vtx/led/led_g", "");
  PhoneSetup setup;
  setup.enable_file = GetParam().contents;
  StartServing(setup);
  // The first record is sent at uptime 1000, more than 60 seconds after the flush clock's start
  // value of 0, so it is written at once and shows up as "wr log" even without debug mode.
  Send(1, "probe");
  ASSERT_TRUE(daemon_.WaitForPrefix("wr log ")) << daemon_.Output();
  const Texts texts = daemon_.Texts();
  // With the rotation at index 2, right behind the two date texts, no option text can have come
  // before it.
  EXPECT_EQ(texts[2], "delete oldest log " + kLog + "3 ret=-1");
  for (const std::string& t : texts) {
    EXPECT_EQ(t.find("startfile"), std::string::npos) << t;
    EXPECT_EQ(t.find("enable"), std::string::npos) << t;
    EXPECT_EQ(t.find("recevd"), std::string::npos) << t;  // no debug mode
  }
  // In the absent case the daemon itself must have created the file.
  EXPECT_EQ(ReadFileOr(kEnableFile), "\n");
  EXPECT_EQ(ReadFileOr("/sys/class/vtx/led/led_g"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, EnableFileTest,
                         ::testing::Values(EnableFileCase{"OnlyANewline", "\n"},
                                           EnableFileCase{"Absent", nullptr}),
                         [](const ::testing::TestParamInfo<EnableFileCase>& info) { return info.param.name; });

// Sends numbers inside and outside the table and checks the complete list of control texts, so an
// extra record fails the test as much as a missing one.
TEST_F(DaemonTest, EveryActionOfTheTable) {
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  // Action 6 is sent twice because its text decides: "x" is only received, while "xy" is also
  // recorded. The numbers 0, 11 and -1 lie just outside the table or below it.
  const std::vector<std::pair<int, std::string>> messages = {
      {1, "one"},   {2, "off"},     {3, "on"},       {4, "four"},  {5, "five"},
      {6, "x"},     {6, "xy"},      {7, "15000"},    {8, "eight"}, {9, "nine"},
      {10, "ten"},  {0, "zero"},    {11, "eleven"},  {-1, "minus"}};
  for (const auto& m : messages) Send(m.first, m.second);
  // Two messages on one connection: the first is handled and the second is dropped, so "second"
  // must not appear in the list below.
  ASSERT_EQ(SendRaw(MessageBytes(8, "first") + MessageBytes(9, "second")), 0);
  Send(10, "end");
  // Clients are served in the order they connected, so once this last record is logged all the
  // earlier messages have been dealt with.
  ASSERT_TRUE(daemon_.WaitForText("c log   1000.000, 10, end\n")) << daemon_.Output();
  // The stamp is padded to ten characters, and the phone's uptime stays at 1000 throughout the
  // test.
  const std::string r = "  1000.000, ";
  // Only the first record is flushed ("wr log"). The clock stands still after that, so the others
  // stay buffered ("c log"). Actions 4, 5, 0, 11 and -1 are received without a record, and 7 logs
  // an extra text before its own.
  EXPECT_EQ(ControlTexts(daemon_.Texts()),
            (Texts{"recevd action=1 one", "wr log " + r + "1, one\n",
                   "recevd action=2 off", "c log " + r + "2, off\n",
                   "recevd action=3 on", "c log " + r + "3, on\n",
                   "recevd action=4 four", "recevd action=5 five",
                   "recevd action=6 x", "recevd action=6 xy", "c log " + r + "6, xy\n",
                   "recevd action=7 15000", "WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE 15000",
                   "c log " + r + "7, 15000\n",
                   "recevd action=8 eight", "c log " + r + "8, eight\n",
                   "recevd action=9 nine", "c log " + r + "9, nine\n",
                   "recevd action=10 ten", "c log " + r + "10, ten\n",
                   "recevd action=0 zero", "recevd action=11 eleven", "recevd action=-1 minus",
                   "recevd action=8 first", "c log " + r + "8, first\n",
                   "recevd action=10 end", "c log " + r + "10, end\n"}));
}

TEST_F(DaemonTest, ClientToolSendsOneMessage) {
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  int status = 0;
  pid_t ctl = vtx_test::SpawnProgram(WAKESCOPE_CTL_BIN, {"2", "screen off by power key"});
  ASSERT_EQ(vtx_test::WaitProgram(ctl, 30000, &status), 0);
  // This is the raw wait status, which is zero only for a normal exit with code 0.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(daemon_.WaitForText("wr log   1000.000, 2, screen off by power key\n")) << daemon_.Output();
  // An action that isn't a number is a usage error and gives exit code 2.
  ctl = vtx_test::SpawnProgram(WAKESCOPE_CTL_BIN, {"two", "x"});
  ASSERT_EQ(vtx_test::WaitProgram(ctl, 30000, &status), 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(DaemonTest, SuspendGapOverTwoSecondsIsRecorded) {
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  const std::string tick_mark = "open wakelock node fail /d/active_wakelocks No such file or directory";
  auto ticks = [&] {
    int n = 0;
    for (const std::string& t : daemon_.Texts()) n += t == tick_mark;
    return n;
  };
  // One tick has to pass at uptime 1000 first, or the daemon would have no earlier time to measure
  // the first gap from.
  for (int i = 0; i < 3000 && ticks() < 1; ++i) usleep(10000);
  wakescope_test::SetUptimeText("1002.000");
  const int before = ticks();
  // Two more ticks are needed: the first may have read the uptime before it changed, but the
  // second started after the change. From then on 1002.000 is the daemon's last seen time.
  for (int i = 0; i < 3000 && ticks() < before + 2; ++i) usleep(10000);
  wakescope_test::SetUptimeText("1004.001");
  ASSERT_TRUE(daemon_.WaitForText("wr log   1004.001, 102, \n")) << daemon_.Output();
  // The sleep record is stamped 1002.500, half a second after the last tick seen before the gap,
  // and the wake record carries the current uptime. A pair for the first step would show up here
  // as well.
  EXPECT_EQ(ControlTexts(daemon_.Texts()), (Texts{"c log   1002.500, 101, \n ", "wr log   1004.001, 102, \n"}));
}

// The one long test: about 63 seconds of real ticks, run in parallel with the others.
TEST_F(DaemonTest, TickLoopRunsItsProbesOnSchedule) {
  vtx_test::WriteFile("/proc/stat", "cpu  5 6 7 8\n");
  vtx_test::WriteFile("/d/suspend_stats", "success: 2\n  last_failed_errno:\t-11\n");
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  // Buffered ("c log") or flushed ("wr log") alike.
  auto is_record = [](const std::string& t, const std::string& record) {
    const Texts r = wakescope_test::LoggedRecords(Texts{t});
    return !r.empty() && r[0] == record;
  };
  // The first newline belongs to the line read from /proc/stat, the second one ends the record.
  const std::string cpu_record = "  1000.000, 109, cpu  5 6 7 8\n\n";
  auto count = [&](const std::string& record) {
    int n = 0;
    for (const std::string& t : daemon_.Texts()) n += is_record(t, record);
    return n;
  };
  // Allows up to 120 seconds for two cpu records, which come at ticks 32 and 63.
  for (int i = 0; i < 1200 && count(cpu_record) < 2; ++i) usleep(100000);
  // Each screen-off tick logs the unreadable wakelock list once, after its periodic probes.
  const std::string tick_mark = "open wakelock node fail /d/active_wakelocks No such file or directory";
  std::vector<int> cpu_ticks, stats_ticks;
  int tick = 0;
  for (const std::string& t : daemon_.Texts()) {
    if (t == tick_mark) ++tick;
    // A cpu record is counted for the tick whose mark is still to come, a suspend record for the
    // tick whose mark was seen last.
    if (is_record(t, cpu_record)) cpu_ticks.push_back(tick + 1);
    if (is_record(t, "  1000.000, 107, ~~(null):\t-11(null)\n")) stats_ticks.push_back(tick);
  }
  EXPECT_EQ(cpu_ticks, (std::vector<int>{32, 63})) << daemon_.Output();
  // The second cpu record comes at tick 63, so the suspend records of ticks 3, 6 and so on up to
  // 60 are already there, which makes 60 / 3 = 20.
  ASSERT_GE(stats_ticks.size(), 20u);
  for (size_t i = 0; i < stats_ticks.size(); ++i) EXPECT_EQ(stats_ticks[i], static_cast<int>(3 * (i + 1)));
}

TEST_F(DaemonTest, UnopenableEventLogEndsTheDaemon) {
  PreparePhone(PhoneSetup());
  // Generations that are non-empty directories can be neither rotated nor opened.
  for (const char* g : {"0", "1", "2", "3"}) vtx_test::WriteFile(kLog + g + "/keep", "");
  ASSERT_TRUE(daemon_.Start());
  EXPECT_EQ(daemon_.WaitExit(), 1);
  const Texts texts = daemon_.Texts();
  ASSERT_GE(texts.size(), 5u);
  // The rotation goes on through all its steps although each one fails. Only the failed open of
  // generation 0 ends the program.
  EXPECT_EQ(Texts(texts.end() - 5, texts.end()),
            (Texts{"delete oldest log " + kLog + "3 ret=-1",
                   "rename log " + kLog + "2 -> " + kLog + "3 ret=-1",
                   "rename log " + kLog + "1 -> " + kLog + "2 ret=-1",
                   "rename log " + kLog + "0 -> " + kLog + "1 ret=-1", "log file open fail"}));
}

TEST_F(DaemonTest, SocketInUseEndsTheDaemon) {
  // The test takes the abstract socket name before the daemon starts, so the daemon's own bind
  // must fail.
  const int taken = socket_local_server("vtx:wakescope", ANDROID_SOCKET_NAMESPACE_ABSTRACT, SOCK_STREAM);
  ASSERT_GE(taken, 0);
  PreparePhone(PhoneSetup());
  ASSERT_TRUE(daemon_.Start());
  EXPECT_EQ(daemon_.WaitExit(), 1);
  const Texts texts = daemon_.Texts();  // the threads may log before the exit
  EXPECT_NE(std::find(texts.begin(), texts.end(), "sock error [-1] / [Address already in use]"), texts.end());
  close(taken);
}

TEST_F(DaemonTest, ClientHoldingAPartialMessageDoesNotBlockTheNext) {
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  const int holder = socket_local_client("vtx:wakescope", ANDROID_SOCKET_NAMESPACE_ABSTRACT, SOCK_STREAM);
  ASSERT_GE(holder, 0);
  // A whole message is 132 bytes, so these 11 leave the daemon waiting for the rest while the
  // connection stays open.
  ASSERT_EQ(write(holder, MessageBytes(9, "held").data(), 11), 11);
  // This client queues behind the holder and is served only once the daemon stops waiting for it.
  Send(10, "next");
  ASSERT_TRUE(daemon_.WaitForText("wr log   1000.000, 10, next\n")) << daemon_.Output();
  char byte;
  EXPECT_EQ(read(holder, &byte, 1), 0);  // the daemon gave up on the holder and closed it
  close(holder);
  // The cut-off message must leave neither a "recevd" text nor a record.
  EXPECT_EQ(ControlTexts(daemon_.Texts()), (Texts{"recevd action=10 next", "wr log   1000.000, 10, next\n"}));
}

TEST_F(DaemonTest, BadClientsNeverStopTheDaemon) {
  PhoneSetup setup;
  setup.enable_file = "debug\n";
  StartServing(setup);
  // Each length falls short of the 132 bytes of a message, from nothing at all to one byte
  // missing.
  for (size_t len : {0u, 1u, 4u, 131u}) SendRaw(MessageBytes(9, "short").substr(0, len));
  Send(8, "whole");
  // A valid message with 3964 extra bytes behind it: the message is recorded once and the rest has
  // no effect.
  SendRaw(MessageBytes(9, "big") + std::string(4096 - 132, '\xff'));
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(132, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // The action is the number in the first four bytes, low byte first. With bytes 1 to 3 at zero
    // it would lie between 0 and 255 and could hit a real action; 0x40 in byte 3 lifts it to at
    // least 0x40000000.
    if (bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) bytes[3] = 0x40;  // keep clear of the table
    SendRaw(bytes);
  }
  // A daemon that kept a descriptor for each client would pile up ten thousand of them here.
  for (int i = 0; i < 10000; ++i) SendRaw(i % 2 ? "" : "\x01\x00");
  Send(10, "alive");
  ASSERT_TRUE(daemon_.WaitForText("c log   1000.000, 10, alive\n")) << daemon_.Output();
  EXPECT_TRUE(daemon_.Running());
  Texts records;
  for (const std::string& t : ControlTexts(daemon_.Texts())) {
    // Random messages also log "recevd" texts with unpredictable contents, so only the records are
    // compared.
    if (t.compare(0, 7, "recevd ") != 0) records.push_back(t);
  }
  EXPECT_EQ(records, (Texts{"wr log   1000.000, 8, whole\n", "c log   1000.000, 9, big\n",
                            "c log   1000.000, 10, alive\n"}));
}

}  // namespace
