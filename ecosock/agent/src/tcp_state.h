// The TCP state of a socket, as TCP_INFO reports it.
#ifndef ECOSOCK_AGENT_TCP_STATE_H
#define ECOSOCK_AGENT_TCP_STATE_H

// True when fd is a TCP socket in CLOSE_WAIT or LAST_ACK: the server closed
// its side first. errno is kept, also for descriptors that are no sockets.
bool serverClosedFirst(int fd);

#endif
