#ifndef WAKESCOPE_CONTROL_CLIENT_H
#define WAKESCOPE_CONTROL_CLIENT_H

#include <stddef.h>

#include "control_message.h"

// Builds a well-formed message: text cut to 127 characters, zero-filled.
ControlMessage makeControlMessage(int action, const char* text);
// Connects to the daemon and writes `len` bytes; 0 when all were written.
int sendControlBytes(const void* data, size_t len);
int sendControlMessage(int action, const char* text);

#endif
