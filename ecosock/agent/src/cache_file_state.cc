// Where the cache file is and when its current period began.
#include "cache_file.h"

extern "C" {

char localCachePath[kCachePathSize];
unsigned long initialStartTime = 0;

}  // extern "C"
