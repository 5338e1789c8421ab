#ifndef WAKESCOPE_CLIENT_PEER_H
#define WAKESCOPE_CLIENT_PEER_H

// Who may send control messages: the abstract socket has no file
// permissions, so the peer's credentials decide.

// True for a connection from root, system or shell; any other peer (or one
// whose credentials cannot be read) is refused, at most one line a second
// in the log.
bool clientAllowed(int fd);

#endif
