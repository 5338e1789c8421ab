// Started by fuse_devices_test: asks an evdev node for its name from another
// process, as a daemon under test does, and prints "<result> <name or errno>".

#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    printf("open %d\n", errno);
    return 1;
  }
  char name[80] = {};
  int r = ioctl(fd, EVIOCGNAME(79), name);
  printf("%d %s\n", r, r < 0 ? strerror(errno) : name);
  close(fd);
  return 0;
}
