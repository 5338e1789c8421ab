// The TCP state of a socket, as TCP_INFO reports it.
#include "tcp_state.h"

#include <errno.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>

namespace {

constexpr int kTcpInfoOption = 11;
constexpr socklen_t kTcpInfoSize = 104;
constexpr unsigned char kStateCloseWait = 8;
constexpr unsigned char kStateLastAck = 9;

}  // namespace

bool serverClosedFirst(int fd) {
  int savedErrno = errno;
  unsigned char info[kTcpInfoSize];
  memset(info, 0, sizeof info);
  socklen_t len = sizeof info;
  bool closed = getsockopt(fd, IPPROTO_TCP, kTcpInfoOption, info, &len) == 0 && len >= 1 &&
                (info[0] == kStateCloseWait || info[0] == kStateLastAck);
  errno = savedErrno;
  return closed;
}
