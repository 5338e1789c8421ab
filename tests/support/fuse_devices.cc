// The device server's lifecycle and the test's side: adding nodes,
// mounting them into the sandbox's /dev, injecting input and observing.

#include "fuse_devices.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "emulated_ioctl.h"
#include "fuse_devices_internal.h"
#include "files.h"
#include "sandbox.h"

namespace vtx_test {
namespace {

using Server = FuseDevices::Server;

// Runs the device server and gives the test its controls. Start mounts the FUSE tree, starts the
// ServeLoop thread and then binds the nodes into /dev; Stop undoes this in an order that keeps the
// server answering until the binds are gone. Nodes can be added before or after Start. Injected
// input goes through Queue to the waiting readers, and the observers copy state out under mu. The
// Wait functions re-check a condition whenever NoteChange reports a change.
constexpr char kInputDir[] = "/dev/input";

// libfuse mounts the tree at FuseMountPoint(); the nodes appear in /dev
// through binds of its directories and files.
std::string HidNodePath(const DeviceNode& node) { return FuseMountPoint() + "/hid/" + node.fs_name; }

// Prints errno, so it has to follow the failed call directly. The false result lets callers return
// it as their own.
bool Report(const std::string& what) {
  fprintf(stderr, "FuseDevices: %s: %s\n", what.c_str(), strerror(errno));
  return false;
}

// A bind mount needs an existing target, so an empty file is created where there is none. The flag
// remembers this, and UnbindHidraw then deletes files made here but not ones that were there
// before.
bool BindHidraw(DeviceNode* node) {
  if (!PathExists(node->key)) {
    // "/dev/hidraw0" gives "/dev"; a path directly under the root gives an empty parent, which
    // needs no directory made.
    const std::string parent = node->key.substr(0, node->key.rfind('/'));
    if ((!parent.empty() && !MakeDirs(parent)) || !WriteFile(node->key, "", 0600)) {
      return Report("creating " + node->key);
    }
    node->placeholder_created = true;
  }
  if (mount(HidNodePath(*node).c_str(), node->key.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return Report("binding " + node->key);
  }
  node->bound = true;
  return true;
}

// Unmounts before unlinking, since the path leads to the mounted node until then. MNT_DETACH works
// even while the node is open. Clearing the flags makes a second call harmless, as when Stop
// follows RemoveDevice.
void UnbindHidraw(DeviceNode* node) {
  if (node->bound) umount2(node->key.c_str(), MNT_DETACH);
  if (node->placeholder_created) unlink(node->key.c_str());
  node->bound = false;
  node->placeholder_created = false;
}

// Programs the test starts run under qemu too and need the same ioctl
// wrapper as the test binary.
void PreloadWrapperForChildren() {
#ifdef VTX_EMULATED_IOCTL_PRELOAD
  // qemu's user mode applies QEMU_SET_ENV to the program it runs, so the preload reaches the
  // emulated child and not qemu itself.
  if (EmulatedIoctlWrapperLinked()) {
    setenv("QEMU_SET_ENV", "LD_PRELOAD=" VTX_EMULATED_IOCTL_PRELOAD, 1);
  }
#endif
}

bool Mount(Server* s) {
  const std::string mount_point = FuseMountPoint();
  if (!MakeDirs(mount_point)) return Report("mkdir " + mount_point);
  const char* argv[] = {"vtx-fuse-devices", "-o", "fsname=vtx-devices"};
  struct fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  // The last argument becomes the user data from which the callbacks get their Server.
  s->session = fuse_session_new(&args, DeviceOps(), sizeof(*DeviceOps()), s);
  fuse_opt_free_args(&args);
  if (s->session == nullptr) return Report("fuse_session_new");
  if (fuse_session_mount(s->session, mount_point.c_str()) != 0) {
    fuse_session_destroy(s->session);
    s->session = nullptr;
    return Report("mounting " + mount_point + " (is /dev/fuse there?)");
  }
  return true;
}

// Call after the server thread has been joined, because ServeLoop uses the session until it
// returns.
void Unmount(Server* s) {
  fuse_session_unmount(s->session);
  fuse_session_destroy(s->session);
  s->session = nullptr;
}

// Binding makes the kernel look the node up, which the server thread
// answers under the lock: never bind while holding it.
bool AddNode(Server* s, std::unique_ptr<DeviceNode> node) {
  DeviceNode* added = node.get();
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    // A key can be used again once its node is removed. The new node gets its own inode number, so
    // handles on the old one are not mixed up with it.
    const DeviceNode* same = FindNode(s, node->key);
    if (node->key.empty() || (same != nullptr && !same->removed)) return false;
    // The number encodes the index in nodes, which FindNodeByIno relies on: the third node gets
    // kFirstNodeIno + 2. Nodes must therefore stay in the vector, in order.
    node->ino = kFirstNodeIno + s->nodes.size();
    if (node->kind == DeviceKind::kHidraw) node->fs_name = "n" + std::to_string(node->ino);
    s->nodes.push_back(std::move(node));
    running = s->running;
  }
  // An evdev node shows up by itself through the bound /dev/input. A hidraw node added before
  // Start is bound by Start.
  return added->kind == DeviceKind::kEvdev || !running || BindHidraw(added);
}

// Returns a copy of the pointers so that callers can bind, unbind and join streams without holding
// mu.
std::vector<DeviceNode*> HidrawNodes(Server* s) {
  std::lock_guard<std::mutex> lock(s->mu);
  std::vector<DeviceNode*> found;
  for (const auto& node : s->nodes) {
    if (node->kind == DeviceKind::kHidraw) found.push_back(node.get());
  }
  return found;
}

// The whole batch is appended under one lock, so a reader cannot see half of it. Fails for an
// unknown key or a node of the other kind.
bool Queue(Server* s, const std::string& key, DeviceKind kind, const std::vector<Bytes>& records) {
  std::lock_guard<std::mutex> lock(s->mu);
  DeviceNode* node = FindNode(s, key);
  if (node == nullptr || node->kind != kind) return false;
  node->records.insert(node->records.end(), records.begin(), records.end());
  DeliverRecords(s, node);
  return true;
}

// Locks mu, so it must not be called with it held. The getter's value is copied out before the
// lock is released.
template <typename T, typename Get>
T Observe(const Server* s, const std::string& key, T fallback, Get get) {
  std::lock_guard<std::mutex> lock(s->mu);
  const DeviceNode* node = FindNode(s, key);
  return node == nullptr ? fallback : get(*node);
}

}  // namespace

// Inside the sandbox's own root, out of sight of the code under test.
std::string FuseMountPoint() { return "/.sandbox/fuse-devices"; }

// Call with mu held. The counter lets WaitUntil notice a change that came before it began to wait.
void NoteChange(Server* s) {
  s->generation++;
  s->changed.notify_all();
}

// Searches from the newest node back, so after a removal and a new add under the same key the new
// one is found. The result may be a removed node; callers that care test the flag. mu held.
DeviceNode* FindNode(const Server* s, const std::string& key) {
  for (auto it = s->nodes.rbegin(); it != s->nodes.rend(); ++it) {
    if ((*it)->key == key) return it->get();
  }
  return nullptr;
}

DeviceNode* FindNodeByIno(Server* s, fuse_ino_t ino) {
  // The lower bound is tested first because the subtraction is unsigned and would wrap for the
  // directory inodes.
  if (ino < kFirstNodeIno || ino - kFirstNodeIno >= s->nodes.size()) return nullptr;
  return s->nodes[ino - kFirstNodeIno].get();
}

FuseDevices::FuseDevices() : server_(new Server) {}

// Joins the server thread and streams if running; a std::thread destroyed while joinable would end
// the program.
FuseDevices::~FuseDevices() { Stop(); }

// Takes a bare name such as "event0", which is both the file name in /dev/input and the key for
// later calls. A slash or a dot name could not be a directory entry.
bool FuseDevices::AddEvdevDevice(const std::string& node, const std::string& device_name,
                                 bool name_readable) {
  if (node.find('/') != std::string::npos || node == "." || node == "..") return false;
  std::unique_ptr<DeviceNode> n(new DeviceNode);
  n->kind = DeviceKind::kEvdev;
  n->key = node;
  n->fs_name = node;
  n->device_name = device_name;
  n->name_readable = name_readable;
  return AddNode(server_.get(), std::move(n));
}

// Takes the full path, such as "/dev/hidraw0", which is the key for later calls. The name inside
// the FUSE tree is chosen by AddNode.
bool FuseDevices::AddHidrawDevice(const std::string& path, const HidrawInfo& info) {
  if (path.empty() || path[0] != '/' || path.back() == '/') return false;
  std::unique_ptr<DeviceNode> n(new DeviceNode);
  n->kind = DeviceKind::kHidraw;
  n->key = path;
  n->info = info;
  return AddNode(server_.get(), std::move(n));
}

bool FuseDevices::RemoveDevice(const std::string& path) {
  Server* s = server_.get();
  DeviceNode* node = nullptr;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    node = FindNode(s, path);
    if (node == nullptr || node->kind != DeviceKind::kHidraw || node->removed) return false;
  }
  // The stream has to end first, since it queues reports without looking at removed. mu is free
  // here because EndStream takes it.
  EndStream(s, node);
  {
    std::lock_guard<std::mutex> lock(s->mu);
    // Set under the same lock as the abort, so no read can be queued in between and left without
    // an answer.
    node->removed = true;
    AbortNodeWaiters(s, node);
  }
  UnbindHidraw(node);
  return true;
}

bool FuseDevices::SetReadOnly(const std::string& node, bool read_only) {
  std::lock_guard<std::mutex> lock(server_->mu);
  DeviceNode* n = FindNode(server_.get(), node);
  if (n == nullptr) return false;
  n->read_only = read_only;
  return true;
}

bool FuseDevices::Start() {
  Server* s = server_.get();
  if (s->running) return true;
  // Outside the sandbox the mounts would cover the host's own /dev nodes.
  if (!InSandbox()) {
    fprintf(stderr, "FuseDevices: not started outside the test sandbox\n");
    return false;
  }
  PreloadWrapperForChildren();
  s->wake_fd = eventfd(0, EFD_CLOEXEC);
  if (s->wake_fd < 0) return Report("eventfd");
  if (!Mount(s)) {
    close(s->wake_fd);
    return false;
  }
  s->stopping = false;
  // The thread must run before the binds below: the kernel looks the path up during mount(), and
  // this thread answers.
  s->thread = std::thread(ServeLoop, s);
  const std::string input = FuseMountPoint() + "/input";
  bool ok = mount(input.c_str(), kInputDir, nullptr, MS_BIND, nullptr) == 0;
  if (!ok) Report(std::string("binding ") + kInputDir);
  s->input_bound = ok;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    // Set even if binding the input directory failed, because Stop returns at once when running is
    // false and would leave the mount and thread behind.
    s->running = true;
  }
  // The first failure stops further binding, and Stop then takes back what was done.
  for (DeviceNode* node : HidrawNodes(s)) ok = ok && BindHidraw(node);
  if (!ok) Stop();
  return ok;
}

void FuseDevices::Stop() {
  Server* s = server_.get();
  if (!s->running) return;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    // From here new reads fail instead of waiting, and those already blocked are answered, so
    // readers get free before the server goes away.
    s->stopping = true;
    AbortWaiters(s);
  }
  // Done without mu: a stream needs the lock to finish. The server thread is still running at this
  // point.
  for (DeviceNode* node : HidrawNodes(s)) {
    EndStream(s, node);
    UnbindHidraw(node);
  }
  if (s->input_bound) umount2(kInputDir, MNT_DETACH);
  s->input_bound = false;
  const uint64_t one = 1;
  if (write(s->wake_fd, &one, sizeof(one)) != sizeof(one)) Report("waking the server");
  // The descriptor is closed after the join, as ServeLoop polls it until it returns.
  s->thread.join();
  close(s->wake_fd);
  s->wake_fd = -1;
  Unmount(s);
  std::lock_guard<std::mutex> lock(s->mu);
  // Files still open now can send no release to the ended loop, so their handles and open counts
  // are settled here. They do not appear in Releases.
  for (auto& entry : s->files) {
    if (entry.second.poll_handle != nullptr) fuse_pollhandle_destroy(entry.second.poll_handle);
    entry.second.node->open_count--;
  }
  s->files.clear();
  s->channel_results.clear();
  s->running = false;
  NoteChange(s);
}

bool FuseDevices::InjectEvent(const std::string& node, uint16_t type, uint16_t code,
                              int32_t value) {
  EvdevEvent e;
  e.type = type;
  e.code = code;
  e.value = value;
  return InjectEvents(node, {e});
}

// One record per event, queued as one batch in the given order.
bool FuseDevices::InjectEvents(const std::string& node, const std::vector<EvdevEvent>& events) {
  std::vector<Bytes> records;
  for (const EvdevEvent& e : events) records.push_back(EncodeEvdevEvent(e));
  return Queue(server_.get(), node, DeviceKind::kEvdev, records);
}

bool FuseDevices::InjectReport(const std::string& path, const std::vector<uint8_t>& report) {
  return Queue(server_.get(), path, DeviceKind::kHidraw, {report});
}

bool FuseDevices::QueueFeatureReply(const std::string& path, const std::vector<uint8_t>& report) {
  std::lock_guard<std::mutex> lock(server_->mu);
  DeviceNode* node = FindNode(server_.get(), path);
  if (node == nullptr || node->kind != DeviceKind::kHidraw) return false;
  // Error 0 marks a real reply. QueueFeatureError uses the same list with an empty report and a
  // positive errno, which is why it refuses 0.
  node->feature_replies.push_back({report, 0});
  return true;
}

bool FuseDevices::QueueFeatureError(const std::string& path, int error) {
  std::lock_guard<std::mutex> lock(server_->mu);
  DeviceNode* node = FindNode(server_.get(), path);
  if (node == nullptr || node->kind != DeviceKind::kHidraw || error <= 0) return false;
  node->feature_replies.push_back({{}, error});
  return true;
}

// The lambda returns by value, so the test gets a snapshot that later requests do not change.
std::vector<std::vector<uint8_t>> FuseDevices::SetFeatureFrames(const std::string& path) const {
  return Observe(server_.get(), path, std::vector<Bytes>(),
                 [](const DeviceNode& n) { return n.set_features; });
}

std::vector<FeatureRequest> FuseDevices::GetFeatureRequests(const std::string& path) const {
  return Observe(server_.get(), path, std::vector<FeatureRequest>(),
                 [](const DeviceNode& n) { return n.get_requests; });
}

std::vector<std::vector<uint8_t>> FuseDevices::OutputReports(const std::string& path) const {
  return Observe(server_.get(), path, std::vector<Bytes>(),
                 [](const DeviceNode& n) { return n.output_reports; });
}

// Gives -1 for an unknown node, to tell it from one that is not open.
int FuseDevices::OpenCount(const std::string& node) const {
  return Observe(server_.get(), node, -1, [](const DeviceNode& n) { return n.open_count; });
}

int FuseDevices::TotalOpens(const std::string& node) const {
  return Observe(server_.get(), node, -1, [](const DeviceNode& n) { return n.total_opens; });
}

// Keys of all nodes in the order their files were released, one entry per release.
std::vector<std::string> FuseDevices::Releases() const {
  std::lock_guard<std::mutex> lock(server_->mu);
  return server_->releases;
}

size_t FuseDevices::QueuedCount(const std::string& node) const {
  return Observe(server_.get(), node, size_t{0},
                 [](const DeviceNode& n) { return n.records.size(); });
}

// Counts open files with a stored handle, not threads. WakePollers clears the handles, so the
// count falls after a wake-up.
int FuseDevices::PollWaiters(const std::string& node) const {
  std::lock_guard<std::mutex> lock(server_->mu);
  int count = 0;
  for (const auto& entry : server_->files) {
    if (entry.second.node->key == node && entry.second.poll_handle != nullptr) count++;
  }
  return count;
}

// Counts reads that OpRead put on hold and that have not been answered yet.
int FuseDevices::BlockedReaders(const std::string& node) const {
  std::lock_guard<std::mutex> lock(server_->mu);
  int count = 0;
  for (const PendingRead& read : server_->pending_reads) {
    if (read.node->key == node) count++;
  }
  return count;
}

// Checks the condition at least once, even with a timeout of 0. It runs without mu, because the
// observers it calls take the lock themselves.
bool FuseDevices::WaitUntil(const std::function<bool()>& condition, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard<std::mutex> lock(server_->mu);
      // Read before the condition is tested, so no change is lost: if 7 is seen, the condition
      // fails and a change then makes it 8, the wait below returns at once and the condition is
      // tested again.
      seen = server_->generation;
    }
    if (condition()) return true;
    std::unique_lock<std::mutex> lock(server_->mu);
    if (!server_->changed.wait_until(lock, deadline,
                                     [&] { return server_->generation != seen; })) {
      return false;
    }
  }
}

// Needs the exact count, so 0 waits until the last handle is released.
bool FuseDevices::WaitForOpenCount(const std::string& node, int count, int timeout_ms) const {
  return WaitUntil([&] { return OpenCount(node) == count; }, timeout_ms);
}

// Drained means that reads have taken the records, not that the reader has finished handling them.
bool FuseDevices::WaitForDrained(const std::string& node, int timeout_ms) const {
  return WaitUntil([&] { return QueuedCount(node) == 0; }, timeout_ms);
}

bool FuseDevices::WaitForPollWaiter(const std::string& node, int timeout_ms) const {
  return WaitUntil([&] { return PollWaiters(node) > 0; }, timeout_ms);
}

}  // namespace vtx_test
