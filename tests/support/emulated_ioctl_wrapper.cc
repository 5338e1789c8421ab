// Linked only into 32-bit ARM test binaries, and preloaded into the programs
// they start, to get past qemu-arm's missing evdev and hidraw ioctls (see
// emulated_ioctl.h). Every other request, and every request that qemu does
// carry, goes to the C library's ioctl unchanged.

#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>

#include "emulated_ioctl.h"

namespace vtx_test {
bool EmulatedIoctlWrapperLinked() { return true; }
}  // namespace vtx_test

extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
  using IoctlFn = int (*)(int, unsigned long, void*);
  static const IoctlFn real = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  const int r = real(fd, request, arg);
  if (r != -1 || errno != ENOSYS) return r;
  return vtx_test::EmulatedIoctl(fd, request, arg);
}
