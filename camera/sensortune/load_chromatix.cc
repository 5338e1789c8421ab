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

// The two override files log the same steps under their own numbers.
struct OverrideFile {
  const char* path;
  const char* kind;
  int fd_line;
  int size_line;
  int update_line;
  int changed_line;
  int fallback_line;
};

constexpr OverrideFile kDefaultFile = {
    "/system/lib/K41RA_chromatix_imx240_default.dat", "default", 75, 77, 82, 91, 94};
constexpr OverrideFile kSubModuleFile = {
    "/system/lib/K41RA_chromatix_imx240_hfr_1080p_b.dat", "sub_module", 112, 114, 121, 129, 132};

void LogFallback(const OverrideFile& file) {
  ALOGE("%s:%d chromatix %s : Use default params\n\n", kFunction, file.fallback_line,
                 file.kind);
}

// The open file and its size in *size, or -1 when it is absent or its size unknown.
int OpenOverrideFile(const OverrideFile& file, off_t* size) {
  const int fd = open(file.path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ALOGE("%s:%d fd_chromatix=%d \n\n", kFunction, file.fd_line, fd);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    LogFallback(file);
    return -1;
  }
  ALOGE("%s:%d chromatix : file size %lld\n\n", kFunction, file.size_line,
                 static_cast<long long>(st.st_size));
  *size = st.st_size;
  return fd;
}

// Reads at most size bytes of the file into buffer and closes it.
void ReadOverrideFile(const OverrideFile& file, int fd, void* buffer, size_t size) {
  ALOGE("%s:%d chromatix : update chromatix params from %s \n\n", kFunction,
                 file.update_line, file.path);
  ReadUpTo(fd, buffer, size);
  close(fd);
  ALOGE("%s:%d chromatix %s : change params\n\n", kFunction, file.changed_line,
                 file.kind);
}

// True when the default file replaced the working block.
bool LoadDefaultFile() {
  off_t size = 0;
  const int fd = OpenOverrideFile(kDefaultFile, &size);
  if (fd < 0) return false;
  ALOGE("%s:%d chromatix : required file size %d\n\n", kFunction, 79,
                 static_cast<int>(kMainBlockSize));
  if (size != static_cast<off_t>(kMainBlockSize)) {
    close(fd);
    LogFallback(kDefaultFile);
    return false;
  }
  ReadOverrideFile(kDefaultFile, fd, g_working_block.bytes, kMainBlockSize);
  return true;
}

// True when the sub-module file was read into chromatix_imx240_sub_parms_d.
// A file shorter than the block leaves the rest of the buffer as it was.
bool LoadSubModuleFile() {
  off_t size = 0;
  const int fd = OpenOverrideFile(kSubModuleFile, &size);
  if (fd < 0) return false;
  ALOGE("%s:%d chromatix : num_of_module(%d), required file size %d\n\n", kFunction, 116,
                 chromatix_imx240_sub_parms_d.module_count, static_cast<int>(kSubModuleBlockSize));
  ReadOverrideFile(kSubModuleFile, fd, &chromatix_imx240_sub_parms_d, kSubModuleBlockSize);
  return true;
}

}  // namespace
}  // namespace sensortune

extern "C" void* load_chromatix(void) {
  using namespace sensortune;
  ALOGE("%s:%d ##K41RA_chromatix_hfr_1080p_b\n\n", kFunction, 56);
  if (!LoadDefaultFile()) {
    memcpy(g_working_block.bytes, kDefaultMainBlock.bytes, kMainBlockSize);
  }
  ChromatixSubModuleBlock* modules = LoadSubModuleFile() ? &chromatix_imx240_sub_parms_d
                                                         : &chromatix_imx240_hfr_1080p_b_parms;
  chromatix_module_replace(g_working_block.bytes, modules);
  return g_working_block.bytes;
}
