// wakescope-clients: many clients of the control socket from one process, as
// a hostile application would run them.
//   send N ACTION TEXT  N connections, each writing one whole message;
//                       prints "sent K" (messages written in full)
//   hold N              N connections that never send; prints "held K" once
//                       they are open, then "closed K" once the daemon has
//                       closed them (at most 20 s)

#include <cutils/sockets.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "control_client.h"

namespace {

constexpr int kHoldLimitMs = 20000;

int Send(int n, int action, const char* text) {
  int sent = 0;
  for (int i = 0; i < n; ++i) sent += sendControlMessage(action, text) == 0;
  printf("sent %d\n", sent);
  return 0;
}

int Hold(int n) {
  std::vector<pollfd> fds;
  for (int i = 0; i < n; ++i) {
    const int fd = socket_local_client(WAKESCOPE_SOCKET_NAME, ANDROID_SOCKET_NAMESPACE_ABSTRACT, SOCK_STREAM);
    if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  }
  printf("held %zu\n", fds.size());
  fflush(stdout);
  int closed = 0;
  for (int waited = 0; closed < static_cast<int>(fds.size()) && waited < kHoldLimitMs; waited += 50) {
    poll(fds.data(), fds.size(), 50);
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char byte;
      if (recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
      close(p.fd);
      p.fd = -1;
      ++closed;
    }
  }
  printf("closed %d\n", closed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "send") == 0) return Send(atoi(argv[2]), atoi(argv[3]), argv[4]);
  if (argc == 3 && strcmp(argv[1], "hold") == 0) return Hold(atoi(argv[2]));
  const bool help = argc == 2 && strcmp(argv[1], "--help") == 0;
  fprintf(help ? stdout : stderr, "usage: %s send N ACTION TEXT | hold N\n", argv[0]);
  return help ? 0 : 2;
}
