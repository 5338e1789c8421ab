// Dumps of the cache file asked for by learning and by the controller's
// answers. The file is written by the TCP state monitor's thread, outside
// schedLock: neither the application's threads nor their tracked calls wait
// for the disk. The monitor gathers the requests of a short while (answers
// to queries come in bursts) into one dump.
#ifndef ECOSOCK_AGENT_CACHE_DUMP_REQUEST_H
#define ECOSOCK_AGENT_CACHE_DUMP_REQUEST_H

// Caller holds schedLock. Without a running monitor (no thread to hand it
// to) the dump is made at once.
void requestCacheDump();

// True while a dump is requested and not begun.
bool cacheDumpRequested();

// The monitor's part: makes the requested dump, if any. Takes schedLock
// only for the copy of the cache's content.
void runRequestedDump();

// As the process ends: what was learnt last reaches the file, unless the
// locks stay taken for long (their holder stopped).
void finishCacheDumps();

#endif
