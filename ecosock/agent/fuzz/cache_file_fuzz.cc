// libFuzzer target for reading a cache file: any bytes as the file's
// content, loaded into the timeout cache, which is then written out again.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "cache_file.h"
#include "timeout_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = tmpfile();
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  rewind(file);
  initialStartTime = 0;
  readCacheFile(file);
  fclose(file);
  countNodesFromTimeoutCache(timeoutCache);
  int flag = 0;
  isServerInitiatedClose(timeoutCache, "h", &flag);
  clearLocalTimeoutCache(&timeoutCache);
  return 0;
}
