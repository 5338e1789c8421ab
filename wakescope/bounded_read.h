#ifndef WAKESCOPE_BOUNDED_READ_H
#define WAKESCOPE_BOUNDED_READ_H

#include <stddef.h>

// One read of at most cap - 1 bytes; the text is always terminated.
// Returns the count read, 0 when nothing could be read.
size_t readTerminated(int fd, char* buf, size_t cap);

// The same for sources that are kept open: rewinds to the start afterwards.
size_t readAndRewind(int fd, char* buf, size_t cap);

// Opens a source that is kept open, unless it already is; its descriptor or -1.
int keepOpen(int* fd, const char* path);

// The leading number of a text, clamped to the int range (no number gives 0).
int leadingInt(const char* text);

#endif
