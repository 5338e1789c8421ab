// A shared library asking for an evdev name, as a deliverable library does:
// fuse_devices_test checks that its ioctl reaches the served node too.

#include <linux/input.h>
#include <sys/ioctl.h>

extern "C" __attribute__((visibility("default"))) int QueryEvdevName(int fd, char* name,
                                                                     unsigned len) {
  return ioctl(fd, EVIOCGNAME(len), name);
}
