// What the served nodes answer, following the kernel's evdev and hidraw
// drivers closely enough that code under test sees the same results,
// including their edge cases (unterminated cut names, reports under 2 bytes).

#include <errno.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <string.h>

#include <algorithm>

#include "fuse_devices_internal.h"

namespace vtx_test {
namespace {

// The kernel refuses larger feature and output reports.
constexpr size_t kHidMaxBuffer = 4096;

bool SameRequest(unsigned cmd, unsigned sized_request) {
  return (cmd & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)) ==
         (sized_request & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT));
}

// The kernel's str_to_user: the terminator is copied only when it fits.
int CopyName(const std::string& name, size_t out_size, Bytes* out) {
  const size_t len = std::min(name.size() + 1, out_size);
  out->assign(name.c_str(), name.c_str() + len);
  return static_cast<int>(len);
}

int EvdevIoctl(DeviceNode* node, unsigned cmd, size_t out_size, Bytes* out) {
  if (SameRequest(cmd, EVIOCGNAME(0)) && _IOC_DIR(cmd) == _IOC_READ) {
    if (!node->name_readable) return -ENOENT;
    return CopyName(node->device_name, out_size, out);
  }
  return -EINVAL;
}

int SetFeature(DeviceNode* node, const uint8_t* in, size_t in_size) {
  node->set_features.emplace_back(in, in + in_size);
  if (in_size < 2 || in_size > kHidMaxBuffer) return -EINVAL;
  return static_cast<int>(in_size);
}

int GetFeature(DeviceNode* node, const uint8_t* in, size_t in_size, size_t out_size,
               Bytes* out) {
  FeatureRequest request;
  request.report_id = in_size > 0 ? in[0] : 0;
  request.length = out_size;
  node->get_requests.push_back(request);
  if (out_size < 2 || out_size > kHidMaxBuffer) return -EINVAL;
  if (node->feature_replies.empty()) return -EPIPE;
  FeatureReply reply = node->feature_replies.front();
  node->feature_replies.pop_front();
  if (reply.error != 0) return -reply.error;
  const size_t len = std::min(reply.report.size(), out_size);
  out->assign(reply.report.begin(), reply.report.begin() + len);
  return static_cast<int>(len);
}

int HidrawIoctl(DeviceNode* node, unsigned cmd, const uint8_t* in, size_t in_size,
                size_t out_size, Bytes* out) {
  const unsigned rw = _IOC_WRITE | _IOC_READ;
  if (cmd == HIDIOCGRDESCSIZE) {
    const int size = static_cast<int>(node->info.descriptor.size());
    out->assign(reinterpret_cast<const uint8_t*>(&size),
                reinterpret_cast<const uint8_t*>(&size) + sizeof(size));
    return 0;
  }
  if (cmd == HIDIOCGRDESC) {
    // struct hidraw_report_descriptor. A read-only request does not carry
    // the caller's size to the server, so the whole descriptor is returned.
    const uint32_t size = static_cast<uint32_t>(node->info.descriptor.size());
    out->assign(reinterpret_cast<const uint8_t*>(&size),
                reinterpret_cast<const uint8_t*>(&size) + sizeof(size));
    out->insert(out->end(), node->info.descriptor.begin(), node->info.descriptor.end());
    return 0;
  }
  if (cmd == HIDIOCGRAWINFO) {
    struct hidraw_devinfo devinfo;
    devinfo.bustype = node->info.bustype;
    devinfo.vendor = node->info.vendor;
    devinfo.product = node->info.product;
    out->assign(reinterpret_cast<const uint8_t*>(&devinfo),
                reinterpret_cast<const uint8_t*>(&devinfo) + sizeof(devinfo));
    return 0;
  }
  if (SameRequest(cmd, HIDIOCGRAWNAME(0)) && _IOC_DIR(cmd) == _IOC_READ) {
    return CopyName(node->info.name, out_size, out);
  }
  if (SameRequest(cmd, HIDIOCGRAWPHYS(0)) && _IOC_DIR(cmd) == _IOC_READ) {
    return CopyName(node->info.phys, out_size, out);
  }
  if (SameRequest(cmd, HIDIOCSFEATURE(0)) && _IOC_DIR(cmd) == rw) {
    return SetFeature(node, in, in_size);
  }
  if (SameRequest(cmd, HIDIOCGFEATURE(0)) && _IOC_DIR(cmd) == rw) {
    return GetFeature(node, in, in_size, out_size, out);
  }
  return -EINVAL;
}

}  // namespace

int DeviceIoctl(DeviceNode* node, unsigned cmd, const uint8_t* in, size_t in_size,
                size_t out_size, Bytes* out) {
  out->clear();
  const int result = node->kind == DeviceKind::kEvdev
                         ? EvdevIoctl(node, cmd, out_size, out)
                         : HidrawIoctl(node, cmd, in, in_size, out_size, out);
  if (out->size() > out_size) out->resize(out_size);
  return result;
}

Bytes EncodeEvdevEvent(const EvdevEvent& e) {
  struct input_event ev;
  memset(&ev, 0, sizeof(ev));
  ev.input_event_sec = static_cast<decltype(ev.input_event_sec)>(e.sec);
  ev.input_event_usec = static_cast<decltype(ev.input_event_usec)>(e.usec);
  ev.type = e.type;
  ev.code = e.code;
  ev.value = e.value;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&ev);
  return Bytes(p, p + sizeof(ev));
}

int TakeRecords(DeviceNode* node, size_t size, Bytes* out) {
  out->clear();
  if (node->kind == DeviceKind::kHidraw) {
    // One report per read, cut to the caller's buffer.
    const Bytes& report = node->records.front();
    out->assign(report.begin(), report.begin() + std::min(report.size(), size));
    node->records.pop_front();
    return static_cast<int>(out->size());
  }
  if (size < sizeof(struct input_event)) return -EINVAL;
  while (!node->records.empty() && out->size() + sizeof(struct input_event) <= size) {
    out->insert(out->end(), node->records.front().begin(), node->records.front().end());
    node->records.pop_front();
  }
  return static_cast<int>(out->size());
}

}  // namespace vtx_test
