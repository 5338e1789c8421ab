/*
 * Runs the input watcher against emulated evdev nodes: a scan picks devices by name and fills the
 * watch slots, and each round reads waiting events and may write a record with code 103. Most
 * tests call the scan and the rounds themselves, so there is no thread to race with; the last one
 * runs the real thread. The uptime of 10 seconds keeps records in the buffer, and debug mode logs
 * them, which is where the tests read them. Besides the records, the tests check the user_active
 * flag, which decides whether a further input is recorded.
 */
#include "input_watcher.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "activity.h"
#include "fuse_devices.h"
#include "log_capture.h"
#include "options.h"
#include "test_phone.h"

namespace {

using vtx_test::FuseDevices;
using vtx_test::LogCapture;
using wakescope_test::LoggedRecords;
using Texts = std::vector<std::string>;

// An upper limit for waits that normally end much sooner; no test measures time with it.
constexpr int kSafetyMs = 10000;

class InputWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_enabled = true;
    wakescope_test::SetUptimeText("10.00");
  }
  // Watches devices named in order event0, event1, ...
  void Watch(const std::vector<std::string>& names, int expected_count) {
    for (size_t i = 0; i < names.size(); ++i) {
      ASSERT_TRUE(devices_.AddEvdevDevice("event" + std::to_string(i), names[i]));
    }
    ASSERT_TRUE(devices_.Start());
    // Slots are filled in node order here, so event0 is slot 0, and tests can address a slot by
    // its node name.
    ASSERT_EQ(scanInputDevices(&watch_), expected_count);
    // Removes the scan's "open input" texts, so tests can compare the log of the rounds alone.
    capture_.Clear();
  }
  // Injects one event and runs the watcher's round that reads it.
  void Deliver(const std::string& node, uint16_t type, uint16_t code, int32_t value) {
    // The event is queued before the round starts, so the round finds it ready. The last step
    // makes sure that it was really read.
    ASSERT_TRUE(devices_.InjectEvent(node, type, code, value));
    watchInputRound(&watch_);
    ASSERT_TRUE(devices_.WaitForDrained(node, kSafetyMs));
  }
  FuseDevices devices_;
  InputWatch watch_;
  LogCapture capture_;
};

// The seventh name would match too, but with six slots taken the scan doesn't even open that node
// to read its name.
TEST_F(InputWatcherTest, SixNameSubstringsAreWatchedAndNoSeventhDevice) {
  ASSERT_NO_FATAL_FAILURE(Watch({"sec_touchkey", "atmel touchscreen", "gpio-keys", "soc:gpio_keys",
                                 "qpnp_pon", "vtx_e-pen", "gpio-keys extra"},
                                6));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(devices_.OpenCount("event" + std::to_string(i)), 1) << i;
  EXPECT_EQ(devices_.TotalOpens("event6"), 0);
  EXPECT_TRUE(inputWatchActive(&watch_));
}

TEST_F(InputWatcherTest, ScanLogsEachTakenDevice) {
  ASSERT_TRUE(devices_.AddEvdevDevice("event0", "qpnp_pon"));
  ASSERT_TRUE(devices_.AddEvdevDevice("event1", "gpio-keys"));
  ASSERT_TRUE(devices_.Start());
  EXPECT_EQ(scanInputDevices(&watch_), 2);
  EXPECT_EQ(capture_.Texts("Wakescope"), (Texts{"open input /dev/input/event0", "open input /dev/input/event1"}));
}

TEST_F(InputWatcherTest, UnreadableOrUnmatchedNamesAreNotWatched) {
  // The false argument makes this node refuse to give its name, although the name itself would
  // match.
  ASSERT_TRUE(devices_.AddEvdevDevice("event0", "qpnp_pon", false));
  ASSERT_TRUE(devices_.AddEvdevDevice("event1", "lid switch"));
  ASSERT_TRUE(devices_.AddEvdevDevice("event2", "Touchscreen"));  // the search is case-sensitive
  ASSERT_TRUE(devices_.Start());
  EXPECT_EQ(scanInputDevices(&watch_), 0);
  EXPECT_TRUE(capture_.Texts("Wakescope").empty());
  for (const char* node : {"event0", "event1", "event2"}) {
    // TotalOpens counts all opens so far and OpenCount those still open, so 1 and 0 mean that the
    // probe was closed again.
    EXPECT_EQ(devices_.TotalOpens(node), 1) << node;  // the read-write probe only
    EXPECT_EQ(devices_.OpenCount(node), 0) << node;
  }
  EXPECT_FALSE(inputWatchActive(&watch_));
}

// The press sets user_active and is recorded as type 1, code 116. The release comes while the flag
// is still set, so it adds nothing.
TEST_F(InputWatcherTest, FirstInputAfterIdleIsRecordedLaterInputIsNot) {
  ASSERT_NO_FATAL_FAILURE(Watch({"qpnp_pon"}, 1));
  Deliver("event0", EV_KEY, KEY_POWER, 1);
  Deliver("event0", EV_KEY, KEY_POWER, 0);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 103, |1|116|\n"});
  EXPECT_EQ(activitySnapshot().user_active, 1);
}

// One event and the slot it arrives on. An empty records list means that the event must not count
// as activity, and only then is logs_without_records compared.
struct EventCase {
  const char* name;
  int slot;
  uint16_t type;
  uint16_t code;
  Texts records;
  Texts logs_without_records;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class InputEventTest : public InputWatcherTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(InputEventTest, WhichEventsCount) {
  // Four devices are needed so that slot 3 exists; their equal names leave the slot as the only
  // difference.
  ASSERT_NO_FATAL_FAILURE(Watch({"gpio-keys", "gpio-keys", "gpio-keys", "gpio-keys"}, 4));
  const EventCase& c = GetParam();
  Deliver("event" + std::to_string(c.slot), c.type, c.code, 1);
  EXPECT_EQ(LoggedRecords(capture_), c.records);
  EXPECT_EQ(activitySnapshot().user_active, c.records.empty() ? 0 : 1);
  if (c.records.empty()) {
    EXPECT_EQ(capture_.Texts("Wakescope"), c.logs_without_records);
  }
}

// Type 0 with code 0 is skipped silently, but type 0 with code 1 counts. Code 0x145 (325) is
// ignored with a log text on slot 3 only; slot 2 records the same event, and slot 3 still records
// other types.
INSTANTIATE_TEST_SUITE_P(
    Events, InputEventTest,
    ::testing::Values(EventCase{"EndOfPacket", 0, EV_SYN, SYN_REPORT, {}, {}},
                      EventCase{"SyncWithCode", 0, EV_SYN, SYN_CONFIG, {"    10.000, 103, |0|1|\n"}, {}},
                      EventCase{"FingerToolFromSlot3", 3, EV_KEY, 0x145, {}, {"ignore input 1 325 1"}},
                      EventCase{"FingerToolFromSlot2", 2, EV_KEY, 0x145, {"    10.000, 103, |1|325|\n"}, {}},
                      EventCase{"TouchFromSlot3", 3, EV_ABS, ABS_MT_POSITION_X, {"    10.000, 103, |3|53|\n"}, {}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

// Both events wait before the single round. The round reads slot 0 first and slot 1 after it, so
// only the touch (code 330) is recorded and the volume key leaves no trace.
TEST_F(InputWatcherTest, OnlyTheEventReadLastInARoundIsExamined) {
  ASSERT_NO_FATAL_FAILURE(Watch({"gpio-keys", "touchscreen"}, 2));
  ASSERT_TRUE(devices_.InjectEvent("event0", EV_KEY, KEY_VOLUMEDOWN, 1));
  ASSERT_TRUE(devices_.InjectEvent("event1", EV_KEY, BTN_TOUCH, 1));
  watchInputRound(&watch_);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 103, |1|330|\n"});
}

TEST_F(InputWatcherTest, DevicesAfterAFailedFirstSlotAreStillWatched) {
  ASSERT_NO_FATAL_FAILURE(Watch({"gpio-keys", "touchscreen"}, 2));
  // Slot 0 becomes a descriptor that polls readable but fails every read.
  close(watch_.slots[0].fd);
  // Reading a directory descriptor fails, while poll reports it as readable, so the round really
  // gets to the read.
  watch_.slots[0].fd = open("/dev/input", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(watch_.slots[0].fd, 0);
  watchInputRound(&watch_);
  // The failed slot is marked with -1, and the watch stays active through slot 1.
  EXPECT_EQ(watch_.slots[0].fd, -1);
  ASSERT_TRUE(inputWatchActive(&watch_));
  Deliver("event1", EV_KEY, BTN_TOUCH, 1);
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 103, |1|330|\n"});
}

void* RunInputThread(void*) { return inputThread(nullptr); }

TEST_F(InputWatcherTest, ThreadWatchesUntilItsDevicesAreGone) {
  ASSERT_TRUE(devices_.AddEvdevDevice("event0", "qpnp_pon"));
  ASSERT_TRUE(devices_.Start());
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, nullptr, RunInputThread, nullptr), 0);
  // Once the thread is polling the node, its scan is over and the event can't arrive too early.
  ASSERT_TRUE(devices_.WaitForPollWaiter("event0", kSafetyMs));
  ASSERT_TRUE(devices_.InjectEvent("event0", EV_KEY, KEY_POWER, 1));
  EXPECT_TRUE(devices_.WaitUntil([&] { return LoggedRecords(capture_).size() == 1; }, kSafetyMs));
  devices_.Stop();  // a device that fails its reads is dropped; without slot 0 the thread ends
  EXPECT_EQ(pthread_join(thread, nullptr), 0);
  // Compared again after the join, when the thread can't add another record.
  EXPECT_EQ(LoggedRecords(capture_), Texts{"    10.000, 103, |1|116|\n"});
}

}  // namespace
