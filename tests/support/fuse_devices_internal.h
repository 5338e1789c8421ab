#ifndef VTX_TEST_FUSE_DEVICES_INTERNAL_H
#define VTX_TEST_FUSE_DEVICES_INTERNAL_H

// Shared state of the device server: the node table, open files and blocked
// reads, guarded by one mutex. The FUSE callbacks run on the server thread;
// the test thread injects and observes.

#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuse_devices.h"

namespace vtx_test {

using Bytes = std::vector<uint8_t>;

enum class DeviceKind { kEvdev, kHidraw };

// Inode numbers: the root, its two directories, then one per node.
constexpr fuse_ino_t kRootIno = 1;
constexpr fuse_ino_t kInputDirIno = 2;
constexpr fuse_ino_t kHidDirIno = 3;
constexpr fuse_ino_t kFirstNodeIno = 16;

struct FeatureReply {
  Bytes report;
  int error = 0;  // non-zero: the request fails with it
};

struct DeviceNode {
  DeviceKind kind = DeviceKind::kEvdev;
  std::string key;      // the name the test uses
  std::string fs_name;  // the entry in its FUSE directory
  fuse_ino_t ino = 0;
  bool read_only = false;
  // evdev
  std::string device_name;
  bool name_readable = true;
  // hidraw
  HidrawInfo info;
  std::deque<FeatureReply> feature_replies;
  std::vector<Bytes> set_features;
  std::vector<FeatureRequest> get_requests;
  std::vector<Bytes> output_reports;
  // both: what read() hands out, one record per entry
  std::deque<Bytes> records;
  int open_count = 0;
  int total_opens = 0;
  // hidraw nodes are bound onto their path under /dev
  bool placeholder_created = false;
  bool bound = false;
  bool removed = false;  // unplugged: RemoveDevice
  bool hold_requests = false;  // HoldRequests
};

// A device streaming input reports at its rate (FuseDevices::StartStream).
struct ReportStream {
  std::vector<Bytes> reports;
  int period_us = 0;
  uint64_t count = 0;  // 0: endless
  uint64_t streamed = 0;
  uint64_t dropped = 0;
  bool stop = false;
  bool ended = false;
  std::thread thread;
};

struct OpenFile {
  DeviceNode* node = nullptr;
  struct fuse_pollhandle* poll_handle = nullptr;
};

struct PendingRead {
  fuse_req_t req = nullptr;
  DeviceNode* node = nullptr;
  size_t size = 0;
};

// A request left unanswered while its node holds requests: an ioctl, one
// over the emulator channel (a setxattr from pid), or a write.
enum class HeldKind { kIoctl, kChannel, kWrite };

struct HeldRequest {
  HeldKind kind = HeldKind::kIoctl;
  fuse_req_t req = nullptr;
  DeviceNode* node = nullptr;
  fuse_ino_t ino = 0;
  unsigned cmd = 0;
  Bytes in;
  size_t out_size = 0;
  uint64_t pid = 0;
};

// Result of an ioctl carried over the emulator channel, kept per node and
// calling thread between the set and the get of the attribute.
struct ChannelResult {
  unsigned cmd = 0;
  Bytes reply;  // int32 result, then the output bytes
};

struct FuseDevices::Server {
  mutable std::mutex mu;
  mutable std::condition_variable changed;
  std::vector<std::unique_ptr<DeviceNode>> nodes;
  std::map<uint64_t, OpenFile> files;
  uint64_t next_fh = 1;
  std::deque<PendingRead> pending_reads;
  std::deque<HeldRequest> held_requests;
  std::vector<std::string> releases;  // node keys, as their files close
  std::map<std::pair<fuse_ino_t, uint64_t>, ChannelResult> channel_results;
  std::map<DeviceNode*, std::unique_ptr<ReportStream>> streams;
  bool stopping = false;
  uint64_t generation = 0;  // counts changes, for FuseDevices::WaitUntil

  struct fuse_session* session = nullptr;
  std::thread thread;
  int wake_fd = -1;  // eventfd that ends the server loop
  bool running = false;
  bool input_bound = false;
};

// Wakes FuseDevices::WaitUntil; mu held.
void NoteChange(FuseDevices::Server* s);

// fuse_devices.cc
// The newest node added with key (a removed one stays findable until the
// path is added again).
DeviceNode* FindNode(const FuseDevices::Server* s, const std::string& key);
DeviceNode* FindNodeByIno(FuseDevices::Server* s, fuse_ino_t ino);
std::string FuseMountPoint();

// fuse_device_ops.cc
const struct fuse_lowlevel_ops* DeviceOps();
// The answer to an ioctl: its result (>= 0) with out, or the error -result.
void ReplyIoctl(fuse_req_t req, int result, const Bytes& out);
// The answer to a request over the emulator channel, kept for pid's get of
// the attribute; mu held.
void ReplyChannel(FuseDevices::Server* s, fuse_req_t req, fuse_ino_t ino, uint64_t pid,
                  unsigned cmd, int result, const Bytes& out);
void ServeLoop(FuseDevices::Server* s);
// Hands queued records to blocked readers and wakes pollers; mu held.
void DeliverRecords(FuseDevices::Server* s, DeviceNode* node);
// Fails every blocked read with ENODEV and wakes every poller; mu held.
void AbortWaiters(FuseDevices::Server* s);
// Fails the node's blocked reads with EIO and wakes its pollers; mu held.
void AbortNodeWaiters(FuseDevices::Server* s, DeviceNode* node);

// fuse_device_hold.cc: whether a request waits (it is then kept), and
// answering the held requests of the nodes at path (of all nodes for an
// empty path; every one with error when it is not 0); mu held.
bool HoldRequest(FuseDevices::Server* s, const HeldRequest& request);
void AnswerHeldRequests(FuseDevices::Server* s, const std::string& path, int error);
// An output report written to a hidraw node: recorded; the result or -errno.
int WriteOutputReport(DeviceNode* node, const Bytes& report);

// fuse_device_stream.cc: the stream's thread, and ending it. EndStream
// takes the stream out of the table under mu and joins it without.
void RunStream(FuseDevices::Server* s, DeviceNode* node, ReportStream* stream);
void EndStream(FuseDevices::Server* s, DeviceNode* node);

// device_ioctl.cc: the ioctl requests a node answers. Returns the result
// (>= 0) or -errno; *out gets the bytes to copy back (at most out_size).
int DeviceIoctl(DeviceNode* node, unsigned cmd, const uint8_t* in, size_t in_size,
                size_t out_size, Bytes* out);
// Takes what one read(size) returns; -errno when size cannot hold a record.
int TakeRecords(DeviceNode* node, size_t size, Bytes* out);
Bytes EncodeEvdevEvent(const EvdevEvent& e);

}  // namespace vtx_test

#endif
