// The FUSE low-level callbacks of the device server. The tree is fixed:
//   /           the mount point, never seen by code under test
//   /input      bound over /dev/input: the evdev nodes, in the order added
//   /hid        the hidraw nodes, each bound over its own path under /dev
// Nodes are regular files with direct I/O, so every read reaches the server.

#include <errno.h>
#include <fcntl.h>
#include <linux/ioctl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "emulated_ioctl.h"
#include "fuse_devices_internal.h"

namespace vtx_test {
namespace {

using Server = FuseDevices::Server;

// Answers the kernel's file requests on the emulated nodes from the shared Server, whose mutex mu
// guards the nodes, open files and waiting reads. libfuse calls one callback at a time on the
// ServeLoop thread, so a callback must not wait for input: a read without data goes into
// pending_reads and is answered later. DeliverRecords answers such reads once the test or a stream
// has queued records, and the two abort functions end them with an error. State changes are
// announced through NoteChange, which wakes the test's waits. Callbacks reach the Server as the
// session's user data.
Server* Of(fuse_req_t req) { return static_cast<Server*>(fuse_req_userdata(req)); }

bool IsDirIno(fuse_ino_t ino) {
  return ino == kRootIno || ino == kInputDirIno || ino == kHidDirIno;
}

fuse_ino_t DirOf(const DeviceNode& node) {
  return node.kind == DeviceKind::kEvdev ? kInputDirIno : kHidDirIno;
}

// The size stays zero for nodes too. That does not end reads early, because OpOpen sets direct I/O
// and the kernel then passes reads on without regard to the file size.
struct stat AttrOf(fuse_ino_t ino) {
  struct stat st;
  memset(&st, 0, sizeof(st));
  st.st_ino = ino;
  st.st_mode = IsDirIno(ino) ? (S_IFDIR | 0755) : (S_IFREG | 0660);
  st.st_nlink = IsDirIno(ino) ? 2 : 1;
  return st;
}

// Nothing is cached by the kernel: nodes may appear while mounted.
void ReplyEntry(fuse_req_t req, fuse_ino_t ino) {
  struct fuse_entry_param e;
  // Zeroing also leaves both cache timeouts at zero, so the kernel asks again at the next lookup.
  memset(&e, 0, sizeof(e));
  e.ino = ino;
  e.attr = AttrOf(ino);
  fuse_reply_entry(req, &e);
}

void OpLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  Server* s = Of(req);
  const std::string wanted = name;
  if (parent == kRootIno && (wanted == "input" || wanted == "hid")) {
    ReplyEntry(req, wanted == "input" ? kInputDirIno : kHidDirIno);
    return;
  }
  std::lock_guard<std::mutex> lock(s->mu);
  for (const auto& node : s->nodes) {
    // A removed node is skipped, so its name is gone for new lookups while open handles still
    // reach the node.
    if (DirOf(*node) == parent && node->fs_name == wanted && !node->removed) {
      ReplyEntry(req, node->ino);
      return;
    }
  }
  fuse_reply_err(req, ENOENT);
}

void OpGetattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info*) {
  Server* s = Of(req);
  if (!IsDirIno(ino)) {
    std::lock_guard<std::mutex> lock(s->mu);
    // FindNodeByIno returns removed nodes as well, so fstat on a handle opened before the removal
    // still works.
    if (FindNodeByIno(s, ino) == nullptr) {
      fuse_reply_err(req, ENOENT);
      return;
    }
  }
  struct stat st = AttrOf(ino);
  fuse_reply_attr(req, &st, 0);
}

struct DirEntry {
  std::string name;
  fuse_ino_t ino;
};

// Takes mu itself, so the caller must not hold it.
std::vector<DirEntry> ListDir(Server* s, fuse_ino_t ino) {
  std::vector<DirEntry> entries = {{".", ino}, {"..", kRootIno}};
  if (ino == kRootIno) {
    entries.push_back({"input", kInputDirIno});
    entries.push_back({"hid", kHidDirIno});
    return entries;
  }
  std::lock_guard<std::mutex> lock(s->mu);
  for (const auto& node : s->nodes) {
    if (DirOf(*node) == ino && !node->removed) entries.push_back({node->fs_name, node->ino});
  }
  return entries;
}

// Starts at entry off and stops at the first entry that does not fit; the kernel then asks again
// from there. An offset at the end gives an empty reply, which marks the end of the directory.
void OpReaddir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info*) {
  if (!IsDirIno(ino)) {
    fuse_reply_err(req, ENOTDIR);
    return;
  }
  const std::vector<DirEntry> entries = ListDir(Of(req), ino);
  std::vector<char> buf(size);
  size_t used = 0;
  for (size_t i = static_cast<size_t>(off); i < entries.size(); ++i) {
    struct stat st = AttrOf(entries[i].ino);
    const size_t need = fuse_add_direntry(req, nullptr, 0, entries[i].name.c_str(), nullptr, 0);
    if (used + need > size) break;
    // The offset stored with an entry is the index of the one after it. In the root "input" is
    // entry 2 and carries 3, so a listing resumed at 3 starts with "hid".
    fuse_add_direntry(req, buf.data() + used, size - used, entries[i].name.c_str(), &st,
                      static_cast<off_t>(i + 1));
    used += need;
  }
  fuse_reply_buf(req, buf.data(), used);
}

void OpOpen(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  Server* s = Of(req);
  std::lock_guard<std::mutex> lock(s->mu);
  DeviceNode* node = FindNodeByIno(s, ino);
  if (node == nullptr) {
    fuse_reply_err(req, IsDirIno(ino) ? EISDIR : ENOENT);
    return;
  }
  if (node->removed) {
    fuse_reply_err(req, ENODEV);
    return;
  }
  if (node->read_only && (fi->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(req, EACCES);
    return;
  }
  fi->fh = s->next_fh++;
  fi->direct_io = 1;
  fi->nonseekable = 1;
  // No FLUSH on close: a test process that dies (a crash, a sanitizer's
  // report, a kill after a hang) closes its files after this server's
  // thread is gone, and would wait for the answer for ever.
  fi->noflush = 1;
  s->files[fi->fh].node = node;
  node->open_count++;
  node->total_opens++;
  NoteChange(s);
  fuse_reply_open(req, fi);
}

// Comes once per open file, when its last descriptor is gone, not at each close() of a duplicate.
// The record owns its poll handle, so both go together.
void OpRelease(fuse_req_t req, fuse_ino_t, struct fuse_file_info* fi) {
  Server* s = Of(req);
  {
    std::lock_guard<std::mutex> lock(s->mu);
    auto it = s->files.find(fi->fh);
    if (it != s->files.end()) {
      if (it->second.poll_handle != nullptr) fuse_pollhandle_destroy(it->second.poll_handle);
      it->second.node->open_count--;
      s->releases.push_back(it->second.node->key);
      s->files.erase(it);
      NoteChange(s);
    }
  }
  fuse_reply_err(req, 0);
}

// A blocked reader that got a signal: its read ends with EINTR.
void InterruptRead(fuse_req_t req, void* data) {
  Server* s = static_cast<Server*>(data);
  // A read no longer in the list has been answered already and must not be answered twice. Erasing
  // and replying under mu keeps DeliverRecords from picking the same request.
  std::lock_guard<std::mutex> lock(s->mu);
  for (auto it = s->pending_reads.begin(); it != s->pending_reads.end(); ++it) {
    if (it->req == req) {
      s->pending_reads.erase(it);
      fuse_reply_err(req, EINTR);
      NoteChange(s);
      return;
    }
  }
}

// Takes records off the node and finishes the request either way; a negative result from
// TakeRecords is a negated errno. mu must be held.
void ReplyRecords(fuse_req_t req, DeviceNode* node, size_t size) {
  Bytes out;
  const int r = TakeRecords(node, size, &out);
  if (r < 0) {
    fuse_reply_err(req, -r);
  } else {
    fuse_reply_buf(req, reinterpret_cast<const char*>(out.data()), out.size());
  }
}

// The open file's record, or null with EBADF replied; mu held.
OpenFile* FileOf(Server* s, fuse_req_t req, const struct fuse_file_info* fi) {
  auto it = s->files.find(fi->fh);
  if (it != s->files.end()) return &it->second;
  fuse_reply_err(req, EBADF);
  return nullptr;
}

void OpRead(fuse_req_t req, fuse_ino_t, size_t size, off_t, struct fuse_file_info* fi) {
  Server* s = Of(req);
  // Registered before the read is queued, so an interrupt is never missed:
  // one that came earlier is seen by fuse_req_interrupted below.
  fuse_req_interrupt_func(req, InterruptRead, s);
  // Taken after the registration above because libfuse calls InterruptRead at once if the
  // interrupt has already come, and InterruptRead locks mu itself.
  std::lock_guard<std::mutex> lock(s->mu);
  OpenFile* file = FileOf(s, req, fi);
  if (file == nullptr) return;
  DeviceNode* node = file->node;
  // The order of these checks decides the result. Buffered records are handed out even after
  // removal, EIO follows once they are gone, and EAGAIN or EINTR is given just where the read
  // would otherwise wait.
  if (node->kind == DeviceKind::kEvdev && size < EncodeEvdevEvent(EvdevEvent()).size()) {
    fuse_reply_err(req, EINVAL);
  } else if (!node->records.empty()) {
    ReplyRecords(req, node, size);
  } else if (node->removed) {
    fuse_reply_err(req, EIO);
  } else if (s->stopping) {
    fuse_reply_err(req, ENODEV);
  } else if (fi->flags & O_NONBLOCK) {
    fuse_reply_err(req, EAGAIN);
  } else if (fuse_req_interrupted(req)) {
    fuse_reply_err(req, EINTR);
  } else {
    // No reply here: the caller stays blocked in read() until DeliverRecords, an abort function or
    // InterruptRead answers.
    s->pending_reads.push_back({req, node, size});
    NoteChange(s);
  }
}

void OpWrite(fuse_req_t req, fuse_ino_t, const char* buf, size_t size, off_t,
             struct fuse_file_info* fi) {
  Server* s = Of(req);
  std::lock_guard<std::mutex> lock(s->mu);
  OpenFile* file = FileOf(s, req, fi);
  if (file == nullptr) return;
  DeviceNode* node = file->node;
  if (node->kind == DeviceKind::kEvdev) {
    // Events written to an evdev node go to the device, not to readers.
    if (size % EncodeEvdevEvent(EvdevEvent()).size() != 0) {
      fuse_reply_err(req, EINVAL);
    } else {
      fuse_reply_write(req, size);
    }
    return;
  }
  Bytes report(buf, buf + size);
  HeldRequest held;
  held.kind = HeldKind::kWrite;
  held.req = req;
  held.node = node;
  held.in = report;
  if (HoldRequest(s, held)) return;
  const int result = WriteOutputReport(node, report);
  NoteChange(s);
  if (result < 0) {
    fuse_reply_err(req, -result);
  } else {
    fuse_reply_write(req, static_cast<size_t>(result));
  }
}

// Poll mask for the node's present state; mu held. A removed node with a record left gives POLLIN
// and POLLRDNORM with POLLERR and POLLHUP, so the reader can drain it before it sees the end.
unsigned Readiness(Server* s, const DeviceNode* node) {
  if (s->stopping) return POLLIN | POLLHUP | POLLERR;
  unsigned mask = POLLOUT | POLLWRNORM;
  if (!node->records.empty()) mask |= POLLIN | POLLRDNORM;
  if (node->removed) mask = (mask & ~(POLLOUT | POLLWRNORM)) | POLLERR | POLLHUP;
  return mask;
}

void OpPoll(fuse_req_t req, fuse_ino_t, struct fuse_file_info* fi, struct fuse_pollhandle* ph) {
  Server* s = Of(req);
  std::lock_guard<std::mutex> lock(s->mu);
  OpenFile* file = FileOf(s, req, fi);
  if (file == nullptr) {
    // The callback owns the handle it is given, so it is destroyed on the error path too.
    if (ph != nullptr) fuse_pollhandle_destroy(ph);
    return;
  }
  if (ph != nullptr) {
    if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
    // The file keeps one handle, the latest. It is stored under the same lock that covers the mask
    // below, so a record queued afterwards finds it and wakes the poller.
    file->poll_handle = ph;
    NoteChange(s);
  }
  fuse_reply_poll(req, Readiness(s, file->node));
}

// Runs a request on the node; false when it is answered elsewhere: ENOTTY
// replied when there is no node, or held until the node answers again.
bool RunIoctl(fuse_req_t req, fuse_ino_t ino, unsigned cmd, const void* in, size_t in_size,
              size_t out_size, bool channel, int* result, Bytes* out) {
  Server* s = Of(req);
  std::lock_guard<std::mutex> lock(s->mu);
  DeviceNode* node = FindNodeByIno(s, ino);
  if (node == nullptr) {
    fuse_reply_err(req, ENOTTY);
    return false;
  }
  if (node->removed) {
    out->clear();
    *result = -ENODEV;
    return true;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(in);
  HeldRequest held;
  held.kind = channel ? HeldKind::kChannel : HeldKind::kIoctl;
  held.req = req;
  held.node = node;
  held.ino = ino;
  held.cmd = cmd;
  held.in.assign(bytes, bytes + in_size);
  held.out_size = out_size;
  if (channel) held.pid = static_cast<uint64_t>(fuse_req_ctx(req)->pid);
  if (HoldRequest(s, held)) return false;
  *result = DeviceIoctl(node, cmd, bytes, in_size, out_size, out);
  NoteChange(s);
  return true;
}

// The requests served have the same layout for 32-bit callers of a 64-bit
// kernel, so FUSE_IOCTL_COMPAT needs no translation.
void OpIoctl(fuse_req_t req, fuse_ino_t ino, unsigned int cmd, void*, struct fuse_file_info*,
             unsigned, const void* in_buf, size_t in_bufsz, size_t out_bufsz) {
  int result = 0;
  Bytes out;
  if (RunIoctl(req, ino, cmd, in_buf, in_bufsz, out_bufsz, false, &result, &out)) {
    ReplyIoctl(req, result, out);
  }
}

// The emulator channel (see emulated_ioctl.h): setting the attribute runs
// the request, getting it returns the result to the same thread.
void OpSetxattr(fuse_req_t req, fuse_ino_t ino, const char* name, const char* value,
                size_t size, int) {
  Server* s = Of(req);
  unsigned cmd = 0;
  if (!ParseEmulatedIoctlName(name, &cmd)) {
    fuse_reply_err(req, ENOTSUP);
    return;
  }
  int result = 0;
  Bytes out;
  const size_t out_size = (_IOC_DIR(cmd) & _IOC_READ) ? _IOC_SIZE(cmd) : 0;
  if (!RunIoctl(req, ino, cmd, value, size, out_size, true, &result, &out)) return;
  std::lock_guard<std::mutex> lock(s->mu);
  ReplyChannel(s, req, ino, fuse_req_ctx(req)->pid, cmd, result, out);
}

void OpGetxattr(fuse_req_t req, fuse_ino_t ino, const char* name, size_t size) {
  Server* s = Of(req);
  unsigned cmd = 0;
  if (!ParseEmulatedIoctlName(name, &cmd)) {
    fuse_reply_err(req, ENODATA);
    return;
  }
  std::lock_guard<std::mutex> lock(s->mu);
  auto it = s->channel_results.find({ino, fuse_req_ctx(req)->pid});
  // The stored result must belong to the same request number; one left by a different request
  // counts as absent.
  if (it == s->channel_results.end() || it->second.cmd != cmd) {
    fuse_reply_err(req, ENODATA);
  } else if (size == 0) {
    // Asking for the length, or passing too small a buffer, leaves the result in place for another
    // try. A complete get erases it, so it can be fetched once.
    fuse_reply_xattr(req, it->second.reply.size());
  } else if (size < it->second.reply.size()) {
    fuse_reply_err(req, ERANGE);
  } else {
    fuse_reply_buf(req, reinterpret_cast<const char*>(it->second.reply.data()),
                   it->second.reply.size());
    s->channel_results.erase(it);
  }
}

const struct fuse_lowlevel_ops kOps = [] {
  struct fuse_lowlevel_ops ops;
  // Requests whose callback stays null fall to libfuse's own defaults.
  memset(&ops, 0, sizeof(ops));
  ops.lookup = OpLookup;
  ops.getattr = OpGetattr;
  ops.readdir = OpReaddir;
  ops.open = OpOpen;
  ops.release = OpRelease;
  ops.read = OpRead;
  ops.write = OpWrite;
  ops.poll = OpPoll;
  ops.ioctl = OpIoctl;
  ops.setxattr = OpSetxattr;
  ops.getxattr = OpGetxattr;
  return ops;
}();

// Notifies pollers of one node, or of all nodes when node is null; mu held. A handle is used up by
// the notification, so a poller that wants another one has to come through OpPoll again.
void WakePollers(Server* s, const DeviceNode* node) {
  for (auto& entry : s->files) {
    OpenFile& file = entry.second;
    if ((node == nullptr || file.node == node) && file.poll_handle != nullptr) {
      fuse_lowlevel_notify_poll(file.poll_handle);
      fuse_pollhandle_destroy(file.poll_handle);
      file.poll_handle = nullptr;
    }
  }
}

}  // namespace

const struct fuse_lowlevel_ops* DeviceOps() { return &kOps; }

void ReplyChannel(Server* s, fuse_req_t req, fuse_ino_t ino, uint64_t pid, unsigned cmd,
                  int result, const Bytes& out) {
  ChannelResult& slot = s->channel_results[{ino, pid}];
  slot.cmd = cmd;
  slot.reply = EncodeEmulatedIoctlReply(result, out);
  fuse_reply_err(req, 0);
}

void ReplyIoctl(fuse_req_t req, int result, const Bytes& out) {
  if (result < 0) {
    fuse_reply_err(req, -result);
  } else {
    fuse_reply_ioctl(req, result, out.data(), out.size());
  }
}


// Call with mu held, after appending to the node's records. Blocked reads are served in the order
// they arrived until the records run out; the rest stay queued. Reads on other nodes are passed
// over.
void DeliverRecords(Server* s, DeviceNode* node) {
  for (auto it = s->pending_reads.begin(); it != s->pending_reads.end() && !node->records.empty();) {
    if (it->node != node) {
      ++it;
      continue;
    }
    ReplyRecords(it->req, node, it->size);
    it = s->pending_reads.erase(it);
  }
  WakePollers(s, node);
  NoteChange(s);
}

void AbortWaiters(Server* s) {
  for (const PendingRead& read : s->pending_reads) fuse_reply_err(read.req, ENODEV);
  s->pending_reads.clear();
  AnswerHeldRequests(s, "", ENODEV);
  WakePollers(s, nullptr);
  NoteChange(s);
}

// Like AbortWaiters, but for one node and with EIO, the same error OpRead gives for a removed
// node. The caller sets removed first, under the same lock.
void AbortNodeWaiters(Server* s, DeviceNode* node) {
  for (auto it = s->pending_reads.begin(); it != s->pending_reads.end();) {
    if (it->node != node) {
      ++it;
      continue;
    }
    fuse_reply_err(it->req, EIO);
    it = s->pending_reads.erase(it);
  }
  WakePollers(s, node);
  NoteChange(s);
}

// fuse_session_loop cannot be woken from another thread, so this loop also
// waits on an eventfd that Stop() signals.
void ServeLoop(Server* s) {
  struct fuse_buf buf;
  // With a null mem libfuse allocates the buffer at the first receive; it is reused for later
  // requests and freed after the loop.
  memset(&buf, 0, sizeof(buf));
  struct pollfd fds[2] = {{fuse_session_fd(s->session), POLLIN, 0}, {s->wake_fd, POLLIN, 0}};
  while (!fuse_session_exited(s->session)) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Tested before the FUSE descriptor, so a stop wins over requests that are still waiting.
    if (fds[1].revents != 0) break;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int n = fuse_session_receive_buf(s->session, &buf);
    // A receive that was interrupted or found nothing is retried; 0 means the session has ended,
    // other negative values are errors.
    if (n == -EINTR || n == -EAGAIN) continue;
    if (n <= 0) break;
    fuse_session_process_buf(s->session, &buf);
  }
  free(buf.mem);
}

}  // namespace vtx_test
