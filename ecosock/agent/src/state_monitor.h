// The TCP state monitor's pass over the polled sessions.
#ifndef ECOSOCK_AGENT_STATE_MONITOR_H
#define ECOSOCK_AGENT_STATE_MONITOR_H

#include <poll.h>

// Acts on the events poll returned for count entries: a server close is
// learnt and answered with a shutdown; every session with an event is
// removed (so none is polled again at once). Returns the sessions removed.
int handleStateEvents(const struct pollfd* fds, int count);

#endif
