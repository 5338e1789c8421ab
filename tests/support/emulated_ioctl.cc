// Both ends of the emulator channel for ioctl requests (see emulated_ioctl.h).

#include "emulated_ioctl.h"

#include <errno.h>
#include <linux/ioctl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <string.h>
#include <sys/statfs.h>
#include <sys/xattr.h>

namespace vtx_test {
namespace {

constexpr char kPrefix[] = "user.vtx.ioctl.";
constexpr size_t kNameSize = sizeof(kPrefix) + 8;

void MakeName(unsigned cmd, char (&name)[kNameSize]) {
  snprintf(name, sizeof(name), "%s%08x", kPrefix, cmd);
}

bool IsDeviceRequest(unsigned cmd) { return _IOC_TYPE(cmd) == 'E' || _IOC_TYPE(cmd) == 'H'; }

bool OnFuse(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && fs.f_type == FUSE_SUPER_MAGIC;
}

}  // namespace

bool ParseEmulatedIoctlName(const char* name, unsigned* cmd) {
  if (strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0) return false;
  const char* hex = name + sizeof(kPrefix) - 1;
  if (strlen(hex) != 8) return false;
  unsigned value = 0;
  for (const char* p = hex; *p != '\0'; ++p) {
    const char c = *p;
    const unsigned digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 16;
    if (digit > 15) return false;
    value = value * 16 + digit;
  }
  *cmd = value;
  return true;
}

std::vector<uint8_t> EncodeEmulatedIoctlReply(int result, const std::vector<uint8_t>& out) {
  const int32_t r = result;
  std::vector<uint8_t> reply(sizeof(r) + out.size());
  memcpy(reply.data(), &r, sizeof(r));
  if (!out.empty()) memcpy(reply.data() + sizeof(r), out.data(), out.size());
  return reply;
}

int EmulatedIoctl(int fd, unsigned long request, void* arg) {
  const unsigned cmd = static_cast<unsigned>(request);
  if (!IsDeviceRequest(cmd) || !OnFuse(fd)) {
    errno = ENOSYS;
    return -1;
  }
  const size_t size = _IOC_SIZE(cmd);
  char name[kNameSize];
  MakeName(cmd, name);
  const uint8_t none = 0;
  const void* in = (_IOC_DIR(cmd) & _IOC_WRITE) ? arg : &none;
  const size_t in_size = (_IOC_DIR(cmd) & _IOC_WRITE) ? size : 0;
  if (fsetxattr(fd, name, in, in_size, 0) != 0) return -1;
  std::vector<uint8_t> reply(sizeof(int32_t) + size);
  const ssize_t n = fgetxattr(fd, name, reply.data(), reply.size());
  if (n < static_cast<ssize_t>(sizeof(int32_t))) {
    errno = n < 0 ? errno : EIO;
    return -1;
  }
  int32_t result = 0;
  memcpy(&result, reply.data(), sizeof(result));
  if (result < 0) {
    errno = -result;
    return -1;
  }
  if (_IOC_DIR(cmd) & _IOC_READ) memcpy(arg, reply.data() + sizeof(result), n - sizeof(result));
  return result;
}

}  // namespace vtx_test
