# 32-bit ARM, hard float, against Debian's multiarch :armhf libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
# -L / makes qemu use libc6:armhf from the multiarch tree; the cross
# toolchain's private libc copy under /usr/arm-linux-gnueabihf is another
# version and crashes threaded programs when the two get mixed.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)
