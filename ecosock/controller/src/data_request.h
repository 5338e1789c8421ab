// Reading an agent socket and handing its lines to the message handlers.
#ifndef ECOSOCK_CONTROLLER_DATA_REQUEST_H
#define ECOSOCK_CONTROLLER_DATA_REQUEST_H

#include <sys/types.h>

namespace ecosockd {

// One read and its lines; *count gets the read's result (0 when the agent
// was closed).
int handleECOSOCKDataRequest(int appId, ssize_t* count);
// Serves reads until the socket has nothing more; true when it stopped with
// data possibly left, so the socket needs another turn. A read that does not
// fill the buffer has emptied the socket, and anything arriving after it
// raises a signal of its own: stopAtShortRead stops there, which is right
// only when the signals taken announced data alone (after an end-of-stream
// signal the data sent before the end reads short, and the end is still to
// be read).
bool drainAgentSocket(int appId, bool stopAtShortRead);
int __rearrangeProtcolMsg(int appId, const char* data, ssize_t count);
int parseProtocol(int appId, const char* line);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_DATA_REQUEST_H
