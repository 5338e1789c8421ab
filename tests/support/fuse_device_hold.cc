// Requests a hidraw node leaves unanswered while it holds them, as a device
// that stops answering does, and their answers once it lets go.

#include <errno.h>
#include <linux/ioctl.h>

#include "fuse_devices_internal.h"

namespace vtx_test {
namespace {

using Server = FuseDevices::Server;

constexpr unsigned kSetFeatureNr = 0x06;
constexpr unsigned kGetFeatureNr = 0x07;

bool IsFeatureRequest(unsigned cmd) {
  return _IOC_TYPE(cmd) == 'H' && (_IOC_NR(cmd) == kSetFeatureNr || _IOC_NR(cmd) == kGetFeatureNr);
}

// The result the device gives now: an unplugged one fails with ENODEV.
int Result(const HeldRequest& held, int error, Bytes* out) {
  if (error != 0) return -error;
  if (held.node->removed) return -ENODEV;
  if (held.kind == HeldKind::kWrite) return WriteOutputReport(held.node, held.in);
  return DeviceIoctl(held.node, held.cmd, held.in.data(), held.in.size(), held.out_size, out);
}

void Answer(Server* s, const HeldRequest& held, int error) {
  Bytes out;
  const int result = Result(held, error, &out);
  if (held.kind == HeldKind::kChannel) {
    ReplyChannel(s, held.req, held.ino, held.pid, held.cmd, result, out);
  } else if (held.kind == HeldKind::kIoctl) {
    ReplyIoctl(held.req, result, out);
  } else if (result < 0) {
    fuse_reply_err(held.req, -result);
  } else {
    fuse_reply_write(held.req, static_cast<size_t>(result));
  }
}

}  // namespace

bool HoldRequest(Server* s, const HeldRequest& request) {
  const DeviceNode* node = request.node;
  if (!node->hold_requests || node->removed || node->kind != DeviceKind::kHidraw) return false;
  if (request.kind != HeldKind::kWrite && !IsFeatureRequest(request.cmd)) return false;
  s->held_requests.push_back(request);
  NoteChange(s);
  return true;
}

void AnswerHeldRequests(Server* s, const std::string& path, int error) {
  for (auto it = s->held_requests.begin(); it != s->held_requests.end();) {
    if (!path.empty() && it->node->key != path) {
      ++it;
      continue;
    }
    Answer(s, *it, error);
    it = s->held_requests.erase(it);
  }
  NoteChange(s);
}

int WriteOutputReport(DeviceNode* node, const Bytes& report) {
  if (node->removed) return -ENODEV;
  node->output_reports.push_back(report);
  return report.size() < 2 ? -EINVAL : static_cast<int>(report.size());
}

bool FuseDevices::HoldRequests(const std::string& path, bool hold) {
  std::lock_guard<std::mutex> lock(server_->mu);
  DeviceNode* node = FindNode(server_.get(), path);
  if (node == nullptr || node->kind != DeviceKind::kHidraw) return false;
  for (const auto& each : server_->nodes) {
    if (each->key == path) each->hold_requests = hold;
  }
  if (!hold) AnswerHeldRequests(server_.get(), path, 0);
  return true;
}

int FuseDevices::HeldRequests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(server_->mu);
  int count = 0;
  for (const HeldRequest& held : server_->held_requests) {
    if (held.node->key == path) count++;
  }
  return count;
}

}  // namespace vtx_test
