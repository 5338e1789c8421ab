#ifndef VTX_TEST_FUSE_DEVICES_H
#define VTX_TEST_FUSE_DEVICES_H

// Input devices for tests: a FUSE file system, served by a thread of the test
// process, puts evdev nodes into the sandbox's /dev/input and hidraw nodes
// anywhere under /dev. The nodes are regular files whose reads, polls and
// ioctl requests reach this server, so the code under test uses the real
// system calls (open, EVIOCGNAME, poll, read, HIDIOCSFEATURE, ...).
//
// Use it inside the sandbox (the gtest main enters it). One instance per
// test process at a time. Typical use:
//
//   vtx_test::FuseDevices devices;
//   devices.AddEvdevDevice("event0", "qpnp_pon");
//   ASSERT_TRUE(devices.Start());          // /dev/input/event0 now exists
//   ... start the code under test ...
//   devices.InjectEvent("event0", EV_KEY, KEY_POWER, 1);
//
// Devices are named by the name given when adding them: "event0" for evdev
// nodes, the absolute path ("/dev/hidraw0") for hidraw nodes.

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vtx_test {

// One input event; read back as the kernel's struct input_event of the
// running ABI (16 bytes on 32-bit ARM, 24 on x86_64).
struct EvdevEvent {
  int64_t sec = 0;
  int64_t usec = 0;
  uint16_t type = 0;
  uint16_t code = 0;
  int32_t value = 0;
};

// What a hidraw node answers to HIDIOCGRAWINFO, HIDIOCGRAWNAME(len),
// HIDIOCGRAWPHYS(len), HIDIOCGRDESCSIZE and HIDIOCGRDESC.
struct HidrawInfo {
  uint32_t bustype = 3;  // BUS_USB
  int16_t vendor = 0;
  int16_t product = 0;
  std::string name;
  std::string phys;
  std::vector<uint8_t> descriptor;
};

// One HIDIOCGFEATURE(length) the node received; report_id is byte 0 of the
// caller's buffer.
struct FeatureRequest {
  uint8_t report_id = 0;
  size_t length = 0;
};

class FuseDevices {
 public:
  FuseDevices();
  ~FuseDevices();  // Stop()s
  FuseDevices(const FuseDevices&) = delete;
  FuseDevices& operator=(const FuseDevices&) = delete;

  // Adds /dev/input/<node>, before or after Start() (listed in the order
  // added). EVIOCGNAME(len) answers device_name as the kernel does: it
  // copies min(strlen + 1, len) bytes (so a cut name is not terminated) and
  // returns that count; when !name_readable it fails with ENOENT.
  bool AddEvdevDevice(const std::string& node, const std::string& device_name,
                      bool name_readable = true);

  // Adds a hidraw node at an absolute path under /dev ("/dev/hidraw0",
  // "/dev/ovr0"), before or after Start().
  bool AddHidrawDevice(const std::string& path, const HidrawInfo& info);

  // A read-only node: opening it for writing fails with EACCES (even for
  // root), opening it read-only works. Any time; false for an unknown node.
  bool SetReadOnly(const std::string& node, bool read_only);

  // Mounts the file system and starts serving it. False (with the reason on
  // stderr) when FUSE is not available or the process is not in the sandbox.
  bool Start();
  // Fails blocked reads with ENODEV, stops the server thread and unmounts
  // everything. Descriptors still open then fail with ENOTCONN. Idempotent.
  void Stop();

  // Queues events (or input reports) for the node and wakes its pollers and
  // blocked readers. The queue belongs to the node, not to one open file:
  // whoever reads first takes them. Events queued before the code under
  // test opens the node are still read by it.
  // InjectEvent stamps the time 0.0, so read-back bytes are exact.
  bool InjectEvent(const std::string& node, uint16_t type, uint16_t code, int32_t value);
  bool InjectEvents(const std::string& node, const std::vector<EvdevEvent>& events);
  // Hidraw: one report per read(), cut to the read size as the kernel does.
  bool InjectReport(const std::string& path, const std::vector<uint8_t>& report);

  // Hidraw feature reports. Each HIDIOCGFEATURE takes the next queued reply
  // (its bytes, cut to the request length; the result is the count copied)
  // or, with the queue empty or at a queued error, fails with that errno
  // (EPIPE when empty, as a stalled device does). HIDIOCSFEATURE(len)
  // records the frame and returns len. Like the kernel, both fail with
  // EINVAL below 2 bytes (the frame is still recorded as sent).
  bool QueueFeatureReply(const std::string& path, const std::vector<uint8_t>& report);
  bool QueueFeatureError(const std::string& path, int error);
  // A device that stops answering: while held, every HIDIOCGFEATURE,
  // HIDIOCSFEATURE and output-report write on the node waits in its system
  // call, through an unplug too; releasing answers the waiting requests in
  // order as the device at the path now would (an unplugged one's with
  // ENODEV). Stop answers them with ENODEV. HeldRequests counts those waiting.
  // A held write, and a request over the emulator channel (armhf, a
  // setxattr), keep the node's inode lock while they wait: reads, writes and
  // other channel requests on the node wait behind them, not counted.
  bool HoldRequests(const std::string& path, bool hold);
  int HeldRequests(const std::string& path) const;
  std::vector<std::vector<uint8_t>> SetFeatureFrames(const std::string& path) const;
  std::vector<FeatureRequest> GetFeatureRequests(const std::string& path) const;
  // Output reports written to a hidraw node with write() (EINVAL below 2
  // bytes, recorded all the same).
  std::vector<std::vector<uint8_t>> OutputReports(const std::string& path) const;

  // Streams input reports to a hidraw node as a device does: one report
  // every period_us, cycling through reports, count of them in all (0: until
  // StopStream, RemoveDevice or Stop). Like the kernel's per-reader buffer,
  // the node holds at most kHidrawBufferedReports unread reports; a report
  // arriving at a full node is dropped and counted. One stream per node.
  static constexpr size_t kHidrawBufferedReports = 64;
  bool StartStream(const std::string& path, const std::vector<std::vector<uint8_t>>& reports,
                   int period_us, uint64_t count);
  void StopStream(const std::string& path);
  uint64_t StreamedCount(const std::string& path) const;  // reports queued by the stream
  uint64_t DroppedCount(const std::string& path) const;   // reports lost to a full node
  bool WaitForStreamEnd(const std::string& path, int timeout_ms) const;

  // The device is unplugged, as the kernel's hidraw driver sees it: the node
  // leaves /dev (opens fail with ENOENT), descriptors still open read what
  // was queued and then fail with EIO, as do blocked reads; their ioctls and
  // writes fail with ENODEV and poll reports POLLERR | POLLHUP. Its stream
  // ends. What it recorded stays observable until a device is added again at
  // the same path, which is then a new device.
  bool RemoveDevice(const std::string& path);

  // Observation for synchronising with the code under test.
  int OpenCount(const std::string& node) const;       // open files now
  int TotalOpens(const std::string& node) const;      // opens ever
  std::vector<std::string> Releases() const;         // node of each file closed, in order
  size_t QueuedCount(const std::string& node) const;  // events/reports not yet read
  int PollWaiters(const std::string& node) const;     // open files waiting in poll()
  int BlockedReaders(const std::string& node) const;  // read()s waiting for input
  // Each waits until the condition holds (true) or timeout_ms passed (false).
  // They are safety limits for a test that would otherwise hang, not timing.
  // WaitUntil re-checks its condition whenever the server's state changes;
  // the condition may call the observers above.
  bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) const;
  bool WaitForOpenCount(const std::string& node, int count, int timeout_ms) const;
  bool WaitForDrained(const std::string& node, int timeout_ms) const;
  bool WaitForPollWaiter(const std::string& node, int timeout_ms) const;

  struct Server;

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace vtx_test

#endif
