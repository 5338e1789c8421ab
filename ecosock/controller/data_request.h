// Reading an agent socket and handing its lines to the message handlers.
#ifndef ECOSOCK_CONTROLLER_DATA_REQUEST_H
#define ECOSOCK_CONTROLLER_DATA_REQUEST_H

#include <sys/types.h>

namespace ecosockd {

int handleECOSOCKDataRequest(int appId);
// Reads until the socket has nothing more: what an agent sent, or its close,
// before the socket raised signals would otherwise never be noticed.
void drainAgentSocket(int appId);
int __rearrangeProtcolMsg(int appId, const char* data, ssize_t count);
int parseProtocol(int appId, const char* line);

}  // namespace ecosockd

#endif  // ECOSOCK_CONTROLLER_DATA_REQUEST_H
