#ifndef WAKESCOPE_UPTIME_H
#define WAKESCOPE_UPTIME_H

#include <stddef.h>

// Counts time spent suspended, unlike the clock the pauses are measured on.
extern const char kUptimePath[];

// Reads the leading uptime from a source kept open, and rewinds it.
// Returns the number of bytes read (0: nothing, *uptime untouched).
size_t readUptime(int fd, double* uptime);

#endif
