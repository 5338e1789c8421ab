// The TCP state monitor's pass over the polled sessions.
#ifndef ECOSOCK_AGENT_STATE_MONITOR_H
#define ECOSOCK_AGENT_STATE_MONITOR_H

#include <poll.h>

// The sessions to poll, at most kStateMonitorPollSize, with the close epoch
// of each descriptor as it was while its session was seen listed, connected
// and not being closed. Returns the entries.
int watchedSockets(struct pollfd* fds, unsigned* epochs);

// Acts on the events poll returned for count entries of watchedSockets: a
// server close is learnt and answered with a shutdown; every session with an
// event is removed (so none is polled again at once). Events of a descriptor
// closed since its epoch was taken are of a closed socket, or of another one
// that took its number, and are left alone. Returns the sessions removed.
int handleStateEvents(const struct pollfd* fds, const unsigned* epochs, int count);

#endif
