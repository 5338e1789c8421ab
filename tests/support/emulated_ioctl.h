#ifndef VTX_TEST_EMULATED_IOCTL_H
#define VTX_TEST_EMULATED_IOCTL_H

// qemu-arm does not translate the evdev and hidraw ioctl requests: it fails
// them with ENOSYS without asking the kernel. Under emulation such a request
// on a served node therefore travels as extended attributes of the node:
// setting "user.vtx.ioctl.<cmd as 8 hex digits>" to the request's input
// bytes runs it; getting the same attribute, from the same thread, returns a
// 32-bit result (or -errno) followed by the output bytes. The directions and
// sizes are those FUSE uses for a restricted ioctl: input only for _IOC_WRITE,
// output of _IOC_SIZE bytes only for _IOC_READ.

#include <stdint.h>

#include <vector>

namespace vtx_test {

bool ParseEmulatedIoctlName(const char* name, unsigned* cmd);
std::vector<uint8_t> EncodeEmulatedIoctlReply(int result, const std::vector<uint8_t>& out);

// The client side: runs request on fd over the channel. -1 with errno as
// ioctl(2) would; ENOSYS when fd is not a served node or the request is not
// an evdev or hidraw one.
int EmulatedIoctl(int fd, unsigned long request, void* arg);

// Present in binaries that carry the ioctl wrapper (32-bit ARM under qemu).
bool EmulatedIoctlWrapperLinked();

}  // namespace vtx_test

#endif
