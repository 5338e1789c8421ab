#ifndef WAKESCOPE_CONTROL_MESSAGE_H
#define WAKESCOPE_CONTROL_MESSAGE_H

// The control protocol's one message: a client connects, writes exactly one
// of these and closes. Shared by the daemon and its clients.

#include <stdint.h>

#define WAKESCOPE_SOCKET_NAME "vtx:wakescope"

struct ControlMessage {
  int32_t action;  // little-endian, as the target
  char text[128];  // NUL-terminated; at most 127 characters are used
};
static_assert(sizeof(ControlMessage) == 132, "the wire format is 132 bytes");

enum ControlAction {
  WAKESCOPE_EVENT_SCREEN_OFF = 2,
  WAKESCOPE_EVENT_SCREEN_ON = 3,
  WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE = 7,
};

#endif
