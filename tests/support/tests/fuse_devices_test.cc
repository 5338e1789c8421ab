#include "fuse_devices.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "emulated_ioctl.h"
#include "files.h"
#include "spawn_program.h"

extern "C" int QueryEvdevName(int fd, char* name, unsigned len);

namespace vtx_test {
namespace {

constexpr int kLimitMs = 10000;  // only a guard against hanging

using Bytes = std::vector<uint8_t>;

std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

Bytes EventBytes(long sec, long usec, uint16_t type, uint16_t code, int32_t value) {
  struct input_event ev;
  memset(&ev, 0, sizeof(ev));
  ev.input_event_sec = sec;
  ev.input_event_usec = usec;
  ev.type = type;
  ev.code = code;
  ev.value = value;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&ev);
  return Bytes(p, p + sizeof(ev));
}

int CountThreads() { return static_cast<int>(List("/proc/self/task").size()) - 2; }

class FuseDevicesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(devices_.AddEvdevDevice("event3", "qpnp_pon"));
    ASSERT_TRUE(devices_.AddEvdevDevice("event1", "sec_touchscreen"));
    ASSERT_TRUE(devices_.AddEvdevDevice("event7", "hidden name", false));
    ASSERT_TRUE(devices_.Start());
  }

  FuseDevices devices_;
};

TEST_F(FuseDevicesTest, ListsNodesInTheOrderAdded) {
  EXPECT_EQ((std::vector<std::string>{".", "..", "event3", "event1", "event7"}),
            List("/dev/input"));
  ASSERT_TRUE(devices_.AddEvdevDevice("event0", "gpio-keys"));
  EXPECT_EQ((std::vector<std::string>{".", "..", "event3", "event1", "event7", "event0"}),
            List("/dev/input"));
  EXPECT_FALSE(devices_.AddEvdevDevice("event0", "again"));
  EXPECT_FALSE(PathExists("/dev/input/event2"));
}

TEST_F(FuseDevicesTest, OpensReadWriteAndReadOnly) {
  int rw = open("/dev/input/event3", O_RDWR | O_CLOEXEC);
  ASSERT_GE(rw, 0) << strerror(errno);
  int ro = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ro, 0) << strerror(errno);
  EXPECT_TRUE(devices_.WaitForOpenCount("event3", 2, kLimitMs));
  close(rw);
  EXPECT_TRUE(devices_.WaitForOpenCount("event3", 1, kLimitMs));
  close(ro);
  EXPECT_TRUE(devices_.WaitForOpenCount("event3", 0, kLimitMs));
  EXPECT_EQ(2, devices_.TotalOpens("event3"));
  EXPECT_EQ(0, devices_.TotalOpens("event1"));
  EXPECT_EQ((std::vector<std::string>{"event3", "event3"}), devices_.Releases());
}

TEST_F(FuseDevicesTest, ReadOnlyNodesRefuseWriters) {
  ASSERT_TRUE(devices_.SetReadOnly("event1", true));
  EXPECT_EQ(-1, open("/dev/input/event1", O_RDWR | O_CLOEXEC));
  EXPECT_EQ(EACCES, errno);
  EXPECT_EQ(-1, open("/dev/input/event1", O_WRONLY | O_CLOEXEC));
  int fd = open("/dev/input/event1", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(1, devices_.TotalOpens("event1"));
  EXPECT_FALSE(devices_.SetReadOnly("event9", true));
}

struct NameCase {
  const char* node;
  unsigned len;
  int result;  // or -errno
  const char* bytes;
  size_t byte_count;
};

// The kernel's answer: the terminator only when it fits, untouched beyond.
const NameCase kNameCases[] = {
    {"event3", 79, 9, "qpnp_pon\0", 9},
    {"event3", 9, 9, "qpnp_pon\0", 9},
    {"event3", 8, 8, "qpnp_pon", 8},
    {"event3", 4, 4, "qpnp", 4},
    {"event1", 79, 16, "sec_touchscreen\0", 16},
    {"event7", 79, -ENOENT, "", 0},
};

TEST_F(FuseDevicesTest, NameRequestAnswersLikeTheKernel) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(std::string(c.node) + " len " + std::to_string(c.len));
    int fd = open((std::string("/dev/input/") + c.node).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char name[80];
    memset(name, '#', sizeof(name));
    errno = 0;
    int r = ioctl(fd, EVIOCGNAME(c.len), name);
    if (c.result < 0) {
      EXPECT_EQ(-1, r);
      EXPECT_EQ(-c.result, errno);
    } else {
      EXPECT_EQ(c.result, r);
      EXPECT_EQ(0, memcmp(name, c.bytes, c.byte_count));
    }
    EXPECT_EQ('#', name[c.byte_count]);
    close(fd);
  }
}

TEST_F(FuseDevicesTest, OtherEvdevRequestsFail) {
  int fd = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char phys[64];
  EXPECT_EQ(-1, ioctl(fd, EVIOCGPHYS(sizeof(phys)), phys));
  EXPECT_EQ(EINVAL, errno);
  close(fd);
}

TEST_F(FuseDevicesTest, InjectedEventsReadBackAsKernelRecords) {
  EXPECT_EQ(sizeof(void*) == 4 ? 16u : 24u, sizeof(struct input_event));
  int fd = open("/dev/input/event1", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(devices_.InjectEvents(
      "event1", {{12, 345678, EV_KEY, KEY_POWER, 1}, {12, 345679, EV_SYN, SYN_REPORT, 0},
                 {13, 0, EV_ABS, ABS_MT_POSITION_X, -7}}));
  ASSERT_TRUE(devices_.InjectEvent("event1", EV_KEY, 0x145, 0));
  EXPECT_EQ(4u, devices_.QueuedCount("event1"));

  // A read takes as many whole records as fit.
  Bytes got(sizeof(struct input_event) * 3 - 1);
  ASSERT_EQ(static_cast<ssize_t>(sizeof(struct input_event) * 2),
            read(fd, got.data(), got.size()));
  got.resize(sizeof(struct input_event) * 2);
  Bytes want = EventBytes(12, 345678, EV_KEY, KEY_POWER, 1);
  Bytes second = EventBytes(12, 345679, EV_SYN, SYN_REPORT, 0);
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(want, got);

  for (const Bytes& next : {EventBytes(13, 0, EV_ABS, ABS_MT_POSITION_X, -7),
                            EventBytes(0, 0, EV_KEY, 0x145, 0)}) {
    Bytes one(sizeof(struct input_event));
    ASSERT_EQ(static_cast<ssize_t>(one.size()), read(fd, one.data(), one.size()));
    EXPECT_EQ(next, one);
  }
  EXPECT_TRUE(devices_.WaitForDrained("event1", kLimitMs));
  close(fd);
}

TEST_F(FuseDevicesTest, ReadsTooSmallOrWithoutEventsFail) {
  int fd = open("/dev/input/event3", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char buf[sizeof(struct input_event)];
  EXPECT_EQ(-1, read(fd, buf, sizeof(buf)));
  EXPECT_EQ(EAGAIN, errno);
  ASSERT_TRUE(devices_.InjectEvent("event3", EV_KEY, KEY_POWER, 1));
  EXPECT_EQ(-1, read(fd, buf, sizeof(buf) - 1));
  EXPECT_EQ(EINVAL, errno);
  EXPECT_EQ(static_cast<ssize_t>(sizeof(buf)), read(fd, buf, sizeof(buf)));
  close(fd);
}

TEST_F(FuseDevicesTest, PollWakesWhenEventsArrive) {
  int fd = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct pollfd idle = {fd, POLLIN, 0};
  EXPECT_EQ(0, poll(&idle, 1, 0));

  int ready = -1;
  short revents = 0;
  std::thread waiter([&] {
    struct pollfd p = {fd, POLLIN, 0};
    ready = poll(&p, 1, kLimitMs);
    revents = p.revents;
  });
  // Inject only once the waiter sleeps in poll(), so the wake-up is tested.
  EXPECT_TRUE(devices_.WaitForPollWaiter("event3", kLimitMs));
  ASSERT_TRUE(devices_.InjectEvent("event3", EV_KEY, KEY_POWER, 1));
  waiter.join();
  EXPECT_EQ(1, ready);
  EXPECT_TRUE(revents & POLLIN);
  close(fd);
}

TEST_F(FuseDevicesTest, BlockingReadWaitsForEvents) {
  int fd = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Bytes got(sizeof(struct input_event) * 4);
  ssize_t n = -1;
  std::thread reader([&] { n = read(fd, got.data(), got.size()); });
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.BlockedReaders("event3") == 1; },
                                 kLimitMs));
  ASSERT_TRUE(devices_.InjectEvent("event3", EV_KEY, KEY_VOLUMEUP, 2));
  reader.join();
  ASSERT_EQ(static_cast<ssize_t>(sizeof(struct input_event)), n);
  got.resize(n);
  EXPECT_EQ(EventBytes(0, 0, EV_KEY, KEY_VOLUMEUP, 2), got);
  close(fd);
}

TEST_F(FuseDevicesTest, StopEndsBlockedReadsAndUnmounts) {
  const int threads_before_start = CountThreads() - 1;  // the server runs already
  int fd = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char buf[sizeof(struct input_event)];
  ssize_t n = 0;
  int error = 0;
  std::thread reader([&] {
    n = read(fd, buf, sizeof(buf));
    error = errno;
  });
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.BlockedReaders("event3") == 1; },
                                 kLimitMs));
  devices_.Stop();
  reader.join();
  EXPECT_EQ(-1, n);
  EXPECT_EQ(ENODEV, error);
  EXPECT_EQ(-1, read(fd, buf, sizeof(buf)));
  close(fd);
  EXPECT_EQ((std::vector<std::string>{".", ".."}), List("/dev/input"));
  EXPECT_EQ(threads_before_start, CountThreads());
  devices_.Stop();

  // And it starts again.
  ASSERT_TRUE(devices_.Start());
  EXPECT_EQ(5u, List("/dev/input").size());
}

TEST_F(FuseDevicesTest, ProgramsStartedByTheTestUseTheNodes) {
  int out = -1;
  pid_t pid = SpawnProgram(EVDEV_NAME_PROBE_BIN, {"/dev/input/event1"}, &out);
  ASSERT_GT(pid, 0);
  std::string printed;
  char buf[256];
  for (ssize_t n; (n = read(out, buf, sizeof(buf))) > 0;) printed.append(buf, n);
  close(out);
  int status = 0;
  ASSERT_EQ(0, WaitProgram(pid, kLimitMs, &status));
  EXPECT_EQ("16 sec_touchscreen\n", printed);
  EXPECT_EQ(1, devices_.TotalOpens("event1"));
}

TEST_F(FuseDevicesTest, SharedLibrariesUseTheNodes) {
  int fd = open("/dev/input/event3", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char name[80] = {};
  EXPECT_EQ(9, QueryEvdevName(fd, name, 79));
  EXPECT_STREQ("qpnp_pon", name);
  close(fd);
}

TEST_F(FuseDevicesTest, EmulatorChannelGivesTheIoctlResults) {
  int fd = open("/dev/input/event3", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char name[80] = {};
  EXPECT_EQ(9, EmulatedIoctl(fd, EVIOCGNAME(79), name));
  EXPECT_STREQ("qpnp_pon", name);
  EXPECT_EQ(4, EmulatedIoctl(fd, EVIOCGNAME(4), name));
  close(fd);
  fd = open("/dev/input/event7", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(-1, EmulatedIoctl(fd, EVIOCGNAME(79), name));
  EXPECT_EQ(ENOENT, errno);
  close(fd);
  // Not a served node: the request is left alone.
  fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(-1, EmulatedIoctl(fd, EVIOCGNAME(79), name));
  EXPECT_EQ(ENOSYS, errno);
  close(fd);
}

class FuseHidrawTest : public testing::Test {
 protected:
  void SetUp() override {
    HidrawInfo info;
    info.bustype = BUS_USB;
    info.vendor = 0x2833;
    info.product = -2;
    info.name = "Visor Tracker";
    info.phys = "usb-1/input0";
    info.descriptor = {0x06, 0x00, 0xff, 0x09, 0x01};
    ASSERT_TRUE(devices_.AddHidrawDevice("/dev/ovr0", info));
    ASSERT_TRUE(devices_.Start());
    ASSERT_TRUE(devices_.AddHidrawDevice("/dev/hidraw1", HidrawInfo()));
    fd_ = open("/dev/ovr0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd_, 0) << strerror(errno);
  }
  void TearDown() override { close(fd_); }

  FuseDevices devices_;
  int fd_ = -1;
};

TEST_F(FuseHidrawTest, NodesAppearInDev) {
  const std::vector<std::string> dev = List("/dev");
  EXPECT_EQ(1, std::count(dev.begin(), dev.end(), "ovr0"));
  EXPECT_EQ(1, std::count(dev.begin(), dev.end(), "hidraw1"));
  EXPECT_TRUE(PathExists("/dev/null"));
  devices_.Stop();
  EXPECT_FALSE(PathExists("/dev/ovr0"));
  EXPECT_FALSE(PathExists("/dev/hidraw1"));
}

TEST_F(FuseHidrawTest, AnswersInfoNameAndDescriptor) {
  struct hidraw_devinfo info;
  ASSERT_EQ(0, ioctl(fd_, HIDIOCGRAWINFO, &info));
  EXPECT_EQ(static_cast<unsigned>(BUS_USB), info.bustype);
  EXPECT_EQ(0x2833, info.vendor);
  EXPECT_EQ(-2, info.product);
  char name[64];
  EXPECT_EQ(14, ioctl(fd_, HIDIOCGRAWNAME(sizeof(name)), name));
  EXPECT_STREQ("Visor Tracker", name);
  EXPECT_EQ(5, ioctl(fd_, HIDIOCGRAWNAME(5), name));
  EXPECT_EQ(0, memcmp(name, "Visor", 5));
  EXPECT_EQ(13, ioctl(fd_, HIDIOCGRAWPHYS(sizeof(name)), name));
  EXPECT_STREQ("usb-1/input0", name);
  int size = 0;
  ASSERT_EQ(0, ioctl(fd_, HIDIOCGRDESCSIZE, &size));
  EXPECT_EQ(5, size);
  struct hidraw_report_descriptor desc;
  desc.size = size;
  ASSERT_EQ(0, ioctl(fd_, HIDIOCGRDESC, &desc));
  EXPECT_EQ(Bytes({0x06, 0x00, 0xff, 0x09, 0x01}), Bytes(desc.value, desc.value + 5));
}

TEST_F(FuseHidrawTest, RecordsFeatureFramesSent) {
  uint8_t on[] = {0x2A, 0x02, 0x00, 0x01, 0x01};
  EXPECT_EQ(5, ioctl(fd_, HIDIOCSFEATURE(5), on));
  uint8_t single[] = {0x00};
  EXPECT_EQ(-1, ioctl(fd_, HIDIOCSFEATURE(1), single));
  EXPECT_EQ(EINVAL, errno);
  EXPECT_EQ((std::vector<Bytes>{{0x2A, 0x02, 0x00, 0x01, 0x01}, {0x00}}),
            devices_.SetFeatureFrames("/dev/ovr0"));
}

TEST_F(FuseHidrawTest, AnswersFeatureFetchesFromTheQueue) {
  ASSERT_TRUE(devices_.QueueFeatureReply("/dev/ovr0", {0x21, 1, 2, 3}));
  ASSERT_TRUE(devices_.QueueFeatureError("/dev/ovr0", ETIMEDOUT));
  uint8_t buf[64];
  memset(buf, 0xEE, sizeof(buf));
  buf[0] = 0x21;
  EXPECT_EQ(4, ioctl(fd_, HIDIOCGFEATURE(64), buf));
  EXPECT_EQ(Bytes({0x21, 1, 2, 3, 0xEE}), Bytes(buf, buf + 5));
  buf[0] = 0x2E;
  EXPECT_EQ(-1, ioctl(fd_, HIDIOCGFEATURE(64), buf));
  EXPECT_EQ(ETIMEDOUT, errno);
  EXPECT_EQ(-1, ioctl(fd_, HIDIOCGFEATURE(64), buf));
  EXPECT_EQ(EPIPE, errno);
  const std::vector<FeatureRequest> asked = devices_.GetFeatureRequests("/dev/ovr0");
  ASSERT_EQ(3u, asked.size());
  EXPECT_EQ(0x21, asked[0].report_id);
  EXPECT_EQ(0x2E, asked[1].report_id);
  EXPECT_EQ(64u, asked[2].length);
}

// A device that stops answering: its requests wait until it answers again;
// through an unplug too, and then fail as the unplugged device does. One at
// a time: a held write, and a request over the emulator channel (the armhf
// build's ioctl), keep the node's inode lock while they wait.
TEST_F(FuseHidrawTest, HeldRequestsWaitForTheirAnswer) {
  ASSERT_TRUE(devices_.QueueFeatureReply("/dev/ovr0", {0x21, 7, 8}));
  ASSERT_TRUE(devices_.QueueFeatureReply("/dev/ovr0", {0x22, 9}));
  uint8_t fetched[64] = {0x21};
  uint8_t channel_fetched[64] = {0x22};
  const uint8_t output[] = {0x40, 0x00};
  std::atomic<int> got{-2};
  std::atomic<int> written{-2};
  std::atomic<int> error{0};
  // Waits that fail only EXPECT: the releases below still end every call.
  auto held = [&] {
    return devices_.WaitUntil([&] { return devices_.HeldRequests("/dev/ovr0") == 1; }, 5000);
  };
  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", true));
  std::thread fetch([&] { got = ioctl(fd_, HIDIOCGFEATURE(64), fetched); });
  EXPECT_TRUE(held());
  EXPECT_EQ(-2, got.load());
  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", false));
  fetch.join();
  EXPECT_EQ(3, got.load());
  EXPECT_EQ(Bytes({0x21, 7, 8}), Bytes(fetched, fetched + 3));

  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", true));
  std::thread write_report([&] { written = static_cast<int>(write(fd_, output, 2)); });
  EXPECT_TRUE(held());
  EXPECT_TRUE(devices_.OutputReports("/dev/ovr0").empty());
  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", false));
  write_report.join();
  EXPECT_EQ(2, written.load());
  EXPECT_EQ(std::vector<Bytes>{Bytes({0x40, 0x00})}, devices_.OutputReports("/dev/ovr0"));

  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", true));
  std::thread channel([&] { got = EmulatedIoctl(fd_, HIDIOCGFEATURE(64), channel_fetched); });
  EXPECT_TRUE(held());
  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", false));
  channel.join();
  EXPECT_EQ(2, got.load());
  EXPECT_EQ(Bytes({0x22, 9}), Bytes(channel_fetched, channel_fetched + 2));

  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", true));
  std::thread unplugged([&] {
    written = static_cast<int>(write(fd_, output, 2));
    error = errno;
  });
  EXPECT_TRUE(held());
  ASSERT_TRUE(devices_.RemoveDevice("/dev/ovr0"));
  EXPECT_EQ(1, devices_.HeldRequests("/dev/ovr0"));
  ASSERT_TRUE(devices_.HoldRequests("/dev/ovr0", false));
  unplugged.join();
  EXPECT_EQ(-1, written.load());
  EXPECT_EQ(ENODEV, error.load());
}

TEST_F(FuseHidrawTest, ReadsReportsAndRecordsWrites) {
  uint8_t buf[8];
  EXPECT_EQ(-1, read(fd_, buf, sizeof(buf)));
  EXPECT_EQ(EAGAIN, errno);
  ASSERT_TRUE(devices_.InjectReport("/dev/ovr0", {0x01, 0x05, 0xFB, 0x00}));
  ASSERT_TRUE(devices_.InjectReport("/dev/ovr0", {1, 2, 3, 4, 5, 6}));
  struct pollfd p = {fd_, POLLIN, 0};
  EXPECT_EQ(1, poll(&p, 1, 0));
  ASSERT_EQ(4, read(fd_, buf, sizeof(buf)));
  EXPECT_EQ(Bytes({0x01, 0x05, 0xFB, 0x00}), Bytes(buf, buf + 4));
  ASSERT_EQ(4, read(fd_, buf, 4));  // cut to the read, the rest is gone
  EXPECT_EQ(Bytes({1, 2, 3, 4}), Bytes(buf, buf + 4));
  EXPECT_EQ(0u, devices_.QueuedCount("/dev/ovr0"));

  const uint8_t echo[] = {0x01, 0x05, 0xFB, 0x00};
  EXPECT_EQ(4, write(fd_, echo, sizeof(echo)));
  EXPECT_EQ(-1, write(fd_, echo, 1));
  EXPECT_EQ(EINVAL, errno);
  EXPECT_EQ((std::vector<Bytes>{{0x01, 0x05, 0xFB, 0x00}, {0x01}}),
            devices_.OutputReports("/dev/ovr0"));
}

// Reads n reports from a blocking node, each after poll() says it is there.
std::vector<Bytes> ReadReports(int fd, size_t n) {
  std::vector<Bytes> got;
  while (got.size() < n) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, kLimitMs) != 1) break;
    Bytes report(64);
    const ssize_t r = read(fd, report.data(), report.size());
    if (r < 0) break;
    report.resize(r);
    got.push_back(report);
  }
  return got;
}

TEST_F(FuseHidrawTest, StreamsReportsAtTheDeviceRate) {
  int fd = open("/dev/ovr0", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(devices_.StartStream("/dev/ovr0", {{1, 2, 0x10}, {1, 2, 0x11}, {0x2E, 3}}, 2000, 5));
  EXPECT_EQ((std::vector<Bytes>{{1, 2, 0x10}, {1, 2, 0x11}, {0x2E, 3}, {1, 2, 0x10}, {1, 2, 0x11}}),
            ReadReports(fd, 5));
  EXPECT_TRUE(devices_.WaitForStreamEnd("/dev/ovr0", kLimitMs));
  EXPECT_EQ(5u, devices_.StreamedCount("/dev/ovr0"));
  EXPECT_EQ(0u, devices_.DroppedCount("/dev/ovr0"));
  close(fd);
  EXPECT_FALSE(devices_.StartStream("/dev/ovr0", {}, 2000, 1));
  EXPECT_FALSE(devices_.StartStream("/dev/hidraw9", {{1, 2}}, 2000, 1));
}

TEST_F(FuseHidrawTest, StreamToAnUnreadNodeDropsBeyondItsBuffer) {
  ASSERT_TRUE(devices_.StartStream("/dev/ovr0", {{1, 2, 3}}, 1, 70));
  EXPECT_TRUE(devices_.WaitForStreamEnd("/dev/ovr0", kLimitMs));
  EXPECT_EQ(FuseDevices::kHidrawBufferedReports, devices_.StreamedCount("/dev/ovr0"));
  EXPECT_EQ(70 - FuseDevices::kHidrawBufferedReports, devices_.DroppedCount("/dev/ovr0"));
  EXPECT_EQ(FuseDevices::kHidrawBufferedReports, devices_.QueuedCount("/dev/ovr0"));
}

TEST_F(FuseHidrawTest, EndlessStreamStopsOnRequest) {
  ASSERT_TRUE(devices_.StartStream("/dev/ovr0", {{1, 2, 3}}, 1000, 0));
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.StreamedCount("/dev/ovr0") >= 3; }, kLimitMs));
  devices_.StopStream("/dev/ovr0");
  EXPECT_TRUE(devices_.WaitForStreamEnd("/dev/ovr0", 0));
  const uint64_t streamed = devices_.StreamedCount("/dev/ovr0");
  usleep(5000);  // five periods more: nothing follows a stopped stream
  EXPECT_EQ(streamed, devices_.StreamedCount("/dev/ovr0"));
  EXPECT_EQ(streamed, devices_.QueuedCount("/dev/ovr0"));
}

TEST_F(FuseHidrawTest, UnpluggedNodeFailsLikeADisconnectedDevice) {
  int blocking = open("/dev/ovr0", O_RDWR | O_CLOEXEC);
  ASSERT_GE(blocking, 0);
  ssize_t n = 0;
  int error = 0;
  std::thread reader([&] {
    uint8_t buf[64];
    n = read(blocking, buf, sizeof(buf));
    error = errno;
  });
  EXPECT_TRUE(devices_.WaitUntil([&] { return devices_.BlockedReaders("/dev/ovr0") == 1; },
                                 kLimitMs));
  ASSERT_TRUE(devices_.StartStream("/dev/hidraw1", {{1, 2}}, 1000, 0));
  uint8_t on[] = {0x2A, 0x02, 0x00, 0x01, 0x01};
  ASSERT_EQ(5, ioctl(fd_, HIDIOCSFEATURE(5), on));
  ASSERT_TRUE(devices_.RemoveDevice("/dev/ovr0"));
  reader.join();
  EXPECT_EQ(-1, n);
  EXPECT_EQ(EIO, error);
  EXPECT_FALSE(devices_.RemoveDevice("/dev/ovr0"));
  ASSERT_TRUE(devices_.InjectReport("/dev/ovr0", {0x2E, 0x03}));  // read before the end

  uint8_t buf[64] = {0x21};
  struct pollfd p = {fd_, POLLIN, 0};
  ASSERT_EQ(1, poll(&p, 1, 0));
  EXPECT_EQ(POLLIN | POLLERR | POLLHUP, p.revents);
  EXPECT_EQ(2, read(fd_, buf, sizeof(buf)));
  EXPECT_EQ(-1, read(fd_, buf, sizeof(buf)));
  EXPECT_EQ(EIO, errno);
  ASSERT_EQ(1, poll(&p, 1, 0));
  EXPECT_EQ(POLLERR | POLLHUP, p.revents);
  EXPECT_EQ(-1, ioctl(fd_, HIDIOCGFEATURE(64), buf));
  EXPECT_EQ(ENODEV, errno);
  EXPECT_EQ(-1, ioctl(fd_, HIDIOCSFEATURE(5), on));
  EXPECT_EQ(ENODEV, errno);
  struct hidraw_devinfo info;
  EXPECT_EQ(-1, EmulatedIoctl(fd_, HIDIOCGRAWINFO, &info));
  EXPECT_EQ(ENODEV, errno);
  EXPECT_EQ(-1, write(fd_, on, sizeof(on)));
  EXPECT_EQ(ENODEV, errno);
  EXPECT_EQ(-1, open("/dev/ovr0", O_RDWR | O_CLOEXEC));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_FALSE(devices_.StartStream("/dev/ovr0", {{1, 2}}, 1000, 0));
  // What the device saw before it went stays readable; its neighbour streams on.
  EXPECT_EQ((std::vector<Bytes>{{0x2A, 0x02, 0x00, 0x01, 0x01}}), devices_.SetFeatureFrames("/dev/ovr0"));
  EXPECT_TRUE(devices_.WaitForStreamEnd("/dev/ovr0", kLimitMs));
  EXPECT_FALSE(devices_.WaitForStreamEnd("/dev/hidraw1", 0));
  close(blocking);

  // Plugged in again: a new device behind the same path.
  ASSERT_TRUE(devices_.AddHidrawDevice("/dev/ovr0", HidrawInfo()));
  int again = open("/dev/ovr0", O_RDWR | O_CLOEXEC);
  ASSERT_GE(again, 0) << strerror(errno);
  EXPECT_EQ(0, ioctl(again, HIDIOCGRAWINFO, &info));
  EXPECT_EQ(0, info.vendor);
  EXPECT_TRUE(devices_.SetFeatureFrames("/dev/ovr0").empty());
  EXPECT_EQ(1, devices_.OpenCount("/dev/ovr0"));
  close(again);
}

}  // namespace
}  // namespace vtx_test
