// Hands out the working main block: the default file or the built-in default,
// then patched by the sub-module file or the built-in sub-modules.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chromatix_layout.h"
#include "sensortune_log.h"

namespace sensortune {
namespace {

constexpr const char* kFunction = "load_chromatix";
constexpr const char* kDefaultFile = "/system/lib/K41RA_chromatix_imx240_default.dat";
constexpr const char* kSubModuleFile = "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat";

alignas(8) MainBlock g_working_block;

// Reads until size bytes, the end of the file or an error.
void ReadUpTo(int fd, void* buffer, size_t size) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// True when the default file replaced the working block.
bool LoadDefaultFile() {
  const int fd = open(kDefaultFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  SENSORTUNE_LOG("%s:%d fd_chromatix=%d \n\n", kFunction, 75, fd);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    SENSORTUNE_LOG("%s:%d chromatix default : Use default params\n\n", kFunction, 94);
    return false;
  }
  SENSORTUNE_LOG("%s:%d chromatix : file size %lld\n\n", kFunction, 77,
                 static_cast<long long>(st.st_size));
  SENSORTUNE_LOG("%s:%d chromatix : required file size %d\n\n", kFunction, 79,
                 static_cast<int>(kMainBlockSize));
  if (st.st_size != static_cast<off_t>(kMainBlockSize)) {
    close(fd);
    SENSORTUNE_LOG("%s:%d chromatix default : Use default params\n\n", kFunction, 94);
    return false;
  }
  SENSORTUNE_LOG("%s:%d chromatix : update chromatix params from %s \n\n", kFunction, 82,
                 kDefaultFile);
  ReadUpTo(fd, g_working_block.bytes, kMainBlockSize);
  close(fd);
  SENSORTUNE_LOG("%s:%d chromatix default : change params\n\n", kFunction, 91);
  return true;
}

// True when the sub-module file was read into chromatix_imx240_sub_parms_d.
// A file shorter than the block leaves the rest of the buffer as it was.
bool LoadSubModuleFile() {
  const int fd = open(kSubModuleFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  SENSORTUNE_LOG("%s:%d fd_chromatix=%d \n\n", kFunction, 112, fd);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    SENSORTUNE_LOG("%s:%d chromatix sub_module : Use default params\n\n", kFunction, 132);
    return false;
  }
  SENSORTUNE_LOG("%s:%d chromatix : file size %lld\n\n", kFunction, 114,
                 static_cast<long long>(st.st_size));
  SENSORTUNE_LOG("%s:%d chromatix : num_of_module(%d), required file size %d\n\n", kFunction, 116,
                 chromatix_imx240_sub_parms_d.module_count, static_cast<int>(kSubModuleBlockSize));
  SENSORTUNE_LOG("%s:%d chromatix : update chromatix params from %s \n\n", kFunction, 121,
                 kSubModuleFile);
  ReadUpTo(fd, &chromatix_imx240_sub_parms_d, kSubModuleBlockSize);
  close(fd);
  SENSORTUNE_LOG("%s:%d chromatix sub_module : change params\n\n", kFunction, 129);
  return true;
}

}  // namespace
}  // namespace sensortune

extern "C" void* load_chromatix(void) {
  using namespace sensortune;
  SENSORTUNE_LOG("%s:%d ##K41RA_chromatix_hfr_1080p_b\n\n", kFunction, 56);
  if (!LoadDefaultFile()) {
    memcpy(g_working_block.bytes, kDefaultMainBlock.bytes, kMainBlockSize);
  }
  ChromatixSubModuleBlock* modules = LoadSubModuleFile() ? &chromatix_imx240_sub_parms_d
                                                         : &chromatix_imx240_hfr_1080p_b_parms;
  chromatix_module_replace(g_working_block.bytes, modules);
  return g_working_block.bytes;
}
